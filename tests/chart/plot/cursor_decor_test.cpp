// Cursors (cross-hair and drag line), legend, title, fonts and gradients.

#include "tests/chart/plot/chart_fixture.h"

#include <QPainter>
#include <vector>

using namespace chart_test;
using plot::PlotPoint;
using plot::PlotRect;

namespace {

struct Reports : CPlotCursorListener {
    std::vector<std::pair<double, double>> moves;
    void OnCursorMoved(CPlotCursor*, double x, double y) override { moves.emplace_back(x, y); }
};

}  // namespace

TEST_F(ChartTest, CursorIdsGrowAcrossCharts) {
    auto a = MakeChart();
    auto b = MakeChart();
    const unsigned first = a->CreateCrossHairCursor()->GetCursorId();
    EXPECT_EQ(b->CreateCrossHairCursor()->GetCursorId(), first + 1);
    EXPECT_EQ(a->CreateDragLineCursor(BottomAxis)->GetCursorId(), first + 2);
}

TEST_F(ChartTest, CrossHairFollowsTheMouseInsideThePlot) {
    auto chart = MakeChart();
    CPlotCrossHairCursor* cursor = chart->CreateCrossHairCursor();
    cursor->SetColor(QColor(255, 255, 255));
    Reports reports;
    cursor->RegisterListener(&reports);
    const PlotRect p = chart->GetPlottingRect();

    // Before any move it draws at (0, 0) and has reported nothing.
    QImage screen = Screen(*chart);
    EXPECT_EQ(screen.pixel(0, p.top + 10), qRgb(255, 255, 255));
    EXPECT_TRUE(reports.moves.empty());

    const QPoint inside(200, 100);
    Move(*chart, inside);
    EXPECT_EQ(cursor->GetScreenX(), 200);
    EXPECT_EQ(cursor->GetScreenY(), 100);
    ASSERT_EQ(reports.moves.size(), 1u);
    EXPECT_DOUBLE_EQ(reports.moves[0].first, chart->GetBottomAxis()->ScreenToValue(200));
    EXPECT_DOUBLE_EQ(reports.moves[0].second, chart->GetLeftAxis()->ScreenToValue(100));
    screen = Screen(*chart);
    EXPECT_EQ(screen.pixel(200, p.top + 10), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(p.left + 10, 100), qRgb(255, 255, 255));
    EXPECT_NE(screen.pixel(200, p.bottom), qRgb(255, 255, 255));  // end pixel left out
    // The cursor is never part of the chart's picture.
    EXPECT_NE(chart->GetMemoryDC()->pixel(200, p.top + 10), qRgb(255, 255, 255));

    Move(*chart, inside);  // the same place reports again
    EXPECT_EQ(reports.moves.size(), 2u);
    Move(*chart, {p.left - 10, 100});  // outside: stays
    EXPECT_EQ(cursor->GetScreenX(), 200);
    EXPECT_EQ(reports.moves.size(), 2u);

    CPlotLineSeries* trace = chart->CreateLineSeries();
    EXPECT_DOUBLE_EQ(trace->XScreenToValue(cursor->GetScreenX()), chart->GetBottomAxis()->ScreenToValue(200));
    chart->RemoveCursor(cursor->GetCursorId());
    Move(*chart, {210, 100});
    EXPECT_EQ(reports.moves.size(), 2u);
}

TEST_F(ChartTest, DragLineIsGrabbedWithinThreePixels) {
    auto chart = MakeChart();
    chart->SetZoomEnabled(false);
    CPlotDragLineCursor* line = chart->CreateDragLineCursor(BottomAxis);
    Reports reports;
    line->RegisterListener(&reports);
    line->RegisterListener(&reports);
    CPlotAxis* bottom = chart->GetBottomAxis();
    line->SetPosition(bottom->ScreenToValue(100));
    const int pos = line->GetPosition();
    EXPECT_NEAR(pos, 100, 1);
    EXPECT_TRUE(reports.moves.empty());

    for (int x : {pos - 4, pos + 4}) {
        Press(*chart, Qt::RightButton, {x, 100});
        EXPECT_FALSE(line->IsDragging()) << x;
        Release(*chart, Qt::RightButton, {x, 100});
    }
    for (int x : {pos - 3, pos + 3}) {
        Press(*chart, Qt::RightButton, {x, 100});
        EXPECT_TRUE(line->IsDragging()) << x;
        Release(*chart, Qt::RightButton, {x, 100});
        EXPECT_FALSE(line->IsDragging());
    }

    Press(*chart, Qt::RightButton, {pos, 100});
    Move(*chart, {150, 120}, Qt::RightButton);
    EXPECT_EQ(line->GetPosition(), 150);
    ASSERT_EQ(reports.moves.size(), 2u);  // registered twice, told twice
    EXPECT_DOUBLE_EQ(reports.moves[0].first, bottom->ScreenToValue(150));
    EXPECT_EQ(reports.moves[0].second, 0.0);
    // A release outside the plot does not reach it: still dragging.
    Release(*chart, Qt::RightButton, {5, 5});
    EXPECT_TRUE(line->IsDragging());
    Move(*chart, {160, 120});
    EXPECT_EQ(line->GetPosition(), 160);
    Release(*chart, Qt::RightButton, {160, 120});
    EXPECT_FALSE(line->IsDragging());
    const QImage screen = Screen(*chart);
    EXPECT_EQ(screen.pixel(160, chart->GetPlottingRect().top + 5), qRgb(0, 0, 0));

    CPlotDragLineCursor* level = chart->CreateDragLineCursor(LeftAxis);
    Reports levelReports;
    level->RegisterListener(&levelReports);
    level->SetPosition(0);
    const int y = level->GetPosition();
    Press(*chart, Qt::RightButton, {200, y + 2});
    Move(*chart, {200, y + 20}, Qt::RightButton);
    Release(*chart, Qt::RightButton, {200, y + 20});
    ASSERT_EQ(levelReports.moves.size(), 1u);
    EXPECT_EQ(levelReports.moves[0].first, 0.0);
    EXPECT_DOUBLE_EQ(levelReports.moves[0].second, chart->GetLeftAxis()->ScreenToValue(y + 20));
}

TEST_F(ChartTest, LegendFloatsOrTakesItsRoom) {
    auto chart = MakeChart(400, 300);
    CPlotLegend* legend = chart->GetLegend();
    const PlotRect full = chart->GetPlottingRect();
    CPlotLineSeries* a = chart->CreateLineSeries();
    a->SetName(QStringLiteral("position"));
    EXPECT_TRUE(legend->GetRect().IsEmpty());  // hidden at first

    legend->SetVisible(true);
    legend->SetBackgroundColor(QColor(255, 255, 255));
    legend->UndockLegend(0, 0);
    legend->EnableShadow(false);
    const PlotRect box = legend->GetRect();
    EXPECT_EQ(box.top, 3 + 3);
    EXPECT_EQ(box.right, 397 - 6);
    EXPECT_EQ(chart->GetPlottingRect(), full);  // floating over the traces
    EXPECT_EQ(chart->GetMemoryDC()->pixel(box.left + 1, box.bottom - 2), qRgb(255, 255, 255));

    legend->DockLegend(0);
    EXPECT_EQ(chart->GetPlottingRect().right, legend->GetRect().left + 2 - 18);
    legend->DockLegend(5);
    EXPECT_TRUE(legend->GetRect().IsEmpty());
    EXPECT_EQ(chart->GetPlottingRect(), full);

    legend->DockLegend(0);
    a->SetVisible(false);  // nothing listed: no box, no room taken
    EXPECT_TRUE(legend->GetRect().IsEmpty());
    EXPECT_EQ(chart->GetPlottingRect(), full);
}

TEST_F(ChartTest, TitleLines) {
    auto chart = MakeChart();
    CPlotTitle* title = chart->GetTitle();
    EXPECT_EQ(title->GetSize(nullptr), (plot::PlotSize{0, 0}));
    title->AddString(QStringLiteral("Recording"));
    title->SetLineFont(1, 120, QStringLiteral("Times New Roman"));
    title->AddString(QStringLiteral("channel 1"));
    EXPECT_EQ(title->GetStringCount(), 2);
    EXPECT_EQ(title->GetString(1), QStringLiteral("channel 1"));
    EXPECT_EQ(title->GetString(2), QString());
    EXPECT_EQ(title->GetSize(nullptr), (plot::PlotSize{32, 40}));
    title->SetColor(QColor(200, 0, 0));
    int red = 0;
    const QImage& image = *chart->GetMemoryDC();
    for (int y = 3; y < 43; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            red += c.red() > 150 && c.green() < 100;
        }
    EXPECT_GT(red, 0);
}

TEST(PlotDecor, GradientLeavesTheOddColumnAndFontsCopyTheirDescription) {
    QImage image(101, 4, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    {
        QPainter painter(&image);
        CPlotGradient::DrawGradient(&painter, QRect(0, 0, 101, 4), QColor(255, 0, 0), QColor(0, 0, 255), 2);
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(99, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(49, 2), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(100, 0), qRgb(1, 2, 3));

    CPlotFont original(QStringLiteral("Times New Roman"), 120);
    original.SetVertical(true);
    CPlotFont copy(original);
    EXPECT_TRUE(copy.IsDirty());
    EXPECT_TRUE(copy.IsVertical());
    copy.SetFont(QStringLiteral("Arial"), 80, false, true);
    EXPECT_EQ(original.GetFaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(original.GetPointSize(), 120);
    EXPECT_TRUE(copy.IsVertical());
    QPainter painter(&image);
    copy.SelectFont(&painter);
    EXPECT_FALSE(copy.IsDirty());
    EXPECT_TRUE(painter.font().bold());
    copy.UnselectFont(&painter);
    EXPECT_FALSE(painter.font().bold());
    CPlotFont longName(QString(40, QLatin1Char('x')), 100);
    EXPECT_EQ(longName.GetFaceName().size(), 30);
}
