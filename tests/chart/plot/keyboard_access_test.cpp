// The chart by keyboard and through the accessibility interface: it takes
// the focus by Tab, the arrow keys (Shift for larger steps), Home and End
// move its cursor, and it is read as a named chart whose description tells
// its traces and whose text, the cursor's read-out, is announced as it
// changes.

#include "chart/plot/geometry/cursor_keys.h"
#include "tests/chart/plot/chart_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <vector>

using namespace chart_test;

namespace {

int CursorX(CPlotCrossHairCursor* cursor) { return cursor->GetScreenX(); }

}  // namespace

TEST_F(ChartTest, TabReachesTheChartAndItShowsTheFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* chart = new CPlotCtrl(&window);
    chart->setMinimumSize(300, 200);
    layout->addWidget(before);
    layout->addWidget(chart);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    const QImage unfocused = chart->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(chart->hasFocus());
    EXPECT_GT(DifferentPixels(unfocused, chart->grab().toImage()), 0) << "the focus shows";
}

TEST_F(ChartTest, ArrowKeysHomeAndEndMoveTheCursorAcrossThePlot) {
    auto chart = MakeChart();
    CPlotCrossHairCursor* cursor = chart->CreateCrossHairCursor();
    const plot::PlotRect p = chart->GetPlottingRect();
    const int width = p.right - p.left;
    ASSERT_GT(width, 0);

    QTest::keyClick(chart.get(), Qt::Key_Home);
    EXPECT_EQ(CursorX(cursor), p.left);
    EXPECT_GE(cursor->GetScreenY(), p.top);
    EXPECT_LT(cursor->GetScreenY(), p.bottom);
    QTest::keyClick(chart.get(), Qt::Key_Right);
    EXPECT_EQ(CursorX(cursor), p.left + plot::SmallCursorStep(width));
    QTest::keyClick(chart.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(CursorX(cursor), p.left + plot::SmallCursorStep(width) + plot::LargeCursorStep(width));
    QTest::keyClick(chart.get(), Qt::Key_End);
    EXPECT_EQ(CursorX(cursor), p.right - 1);
    QTest::keyClick(chart.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(CursorX(cursor), p.right - 1 - plot::LargeCursorStep(width));

    // A mouse move inside the plot is where the keys go on from.
    Move(*chart, QPoint(p.left + 20, p.top + 5));
    QTest::keyClick(chart.get(), Qt::Key_Left);
    EXPECT_EQ(CursorX(cursor), p.left + 20 - plot::SmallCursorStep(width));
    EXPECT_EQ(cursor->GetScreenY(), p.top + 5);
}

TEST_F(ChartTest, TheChartIsReadWithNameTracesAndTheReadOutItAnnounces) {
    auto chart = MakeChart();
    chart->CreateCrossHairCursor();
    chart->SetAccessibleLanguage(Language::English);
    chart->setAccessibleName(QStringLiteral("Waveform chart"));
    CPlotLineSeries* speed = chart->CreateLineSeries();
    speed->SetName(QStringLiteral("Speed"));
    speed->AddPoint(0, -2);
    speed->AddPoint(80, 4);
    chart->CreateLineSeries()->AddPoint(10, 1);

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(chart.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Chart);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Waveform chart"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Traces: Speed. Time 0 to 80, values -2 to 4."));
    QAccessibleTextInterface* text = face->textInterface();
    ASSERT_NE(text, nullptr);

    QTest::keyClick(chart.get(), Qt::Key_Home);
    const QString first = text->text(0, text->characterCount());
    EXPECT_TRUE(first.startsWith(QStringLiteral("Cursor at 0"))) << first.toStdString();
    QTest::keyClick(chart.get(), Qt::Key_End);
    const QString last = text->text(0, -1);
    EXPECT_NE(last, first);

    // A page's read-out replaces the chart's own. (What the chart announces
    // is checked on the accessibility bus: the offscreen platform has none.)
    chart->SetReadoutProvider([] { return QStringLiteral("Cursor X Value 40"); });
    chart->AnnounceReadout();
    EXPECT_EQ(text->text(0, -1), QStringLiteral("Cursor X Value 40"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Cursor X Value 40"));
}
