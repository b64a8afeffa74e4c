// The chart control: layout, redraw bookkeeping, zoom rectangle, pan, wheel
// and button flags, series and cursor maps, resizing, image export, dates.

#include "tests/chart/plot/chart_fixture.h"

#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QImageReader>
#include <QPrinter>
#include <QFileInfo>
#include <cmath>
#include <string>

using namespace chart_test;
using plot::PlotPoint;
using plot::PlotRect;

namespace {

void ExpectRange(CPlotAxis* axis, double min, double max) {
    double a, b;
    axis->GetMinMax(a, b);
    EXPECT_NEAR(a, min, 1e-9);
    EXPECT_NEAR(b, max, 1e-9);
}

}  // namespace

TEST_F(ChartTest, LayoutKeepsTheFixedMarginsOfTheAxes) {
    auto chart = MakeChart(400, 300);
    // Client less 3 pixels, then 40 for the left axis, 22 for the bottom
    // axis, 11 above and 18 to the right for the outermost tick labels.
    EXPECT_EQ(chart->GetPlottingRect(), (PlotRect{43, 14, 379, 275}));
    EXPECT_EQ(chart->GetLeftAxis()->GetMarginSize(), 40);
    EXPECT_EQ(chart->GetBottomAxis()->GetMarginSize(), 22);
    EXPECT_EQ(chart->GetBottomAxis()->GetAxisRect(), (PlotRect{3, 275, 397, 297}));
    // The frame around the plot has all four corners; the bottom axis line
    // lies one pixel below the frame and leaves out its end pixel.
    chart->SetBorderColor(QColor(0, 0, 255));
    const QImage& image = *chart->GetMemoryDC();
    for (QPoint corner : {QPoint(43, 14), QPoint(379, 14), QPoint(379, 275), QPoint(43, 275)})
        EXPECT_EQ(image.pixel(corner), qRgb(0, 0, 255)) << corner.x() << "," << corner.y();
    EXPECT_EQ(image.pixel(43, 276), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(378, 276), qRgb(0, 0, 0));
    chart->SetBorderColor(QColor(0, 0, 0));

    // Title lines take 18 pixels each and 4 more from the top of the chart area.
    CPlotTitle* title = chart->GetTitle();
    for (const char* line : {"one", "two", "three"}) title->AddString(QString::fromLatin1(line));
    EXPECT_EQ(title->GetSize(nullptr), (plot::PlotSize{32, 58}));
    EXPECT_EQ(chart->GetPlottingRect().top, 3 + 58 + 11);
    EXPECT_EQ(title->GetTitleRect(), (PlotRect{3, 3, 397, 61}));
    title->RemoveAll();

    // An axis label with text adds 20 x 34 (vertical) and 34 x 20 (horizontal).
    chart->GetLeftAxis()->GetLabel()->SetText(QStringLiteral("volts"));
    chart->GetBottomAxis()->GetLabel()->SetText(QStringLiteral("ms"));
    EXPECT_EQ(chart->GetPlottingRect(), (PlotRect{63, 14, 379, 255}));
}

TEST_F(ChartTest, RefreshWaitsForTheWindowAndForClosedBrackets) {
    CPlotCtrl hidden;
    hidden.resize(200, 100);
    hidden.RefreshCtrl();
    EXPECT_FALSE(hidden.IsRefreshPending());
    EXPECT_EQ(hidden.GetMemoryDC(), nullptr);

    auto chart = MakeChart();
    ASSERT_NE(chart->GetMemoryDC(), nullptr);
    chart->EnableRefresh(false);
    chart->EnableRefresh(false);
    chart->SetBackColor(QColor(1, 2, 3));
    EXPECT_TRUE(chart->IsRefreshPending());
    chart->EnableRefresh(true);
    EXPECT_EQ(chart->GetRefreshCounter(), 0);
    EXPECT_TRUE(chart->IsRefreshPending());
    EXPECT_NE(chart->GetMemoryDC()->pixel(1, 150), QColor(1, 2, 3).rgb());
    chart->EnableRefresh(true);
    EXPECT_FALSE(chart->IsRefreshPending());
    EXPECT_EQ(chart->GetMemoryDC()->pixel(10, 150), QColor(1, 2, 3).rgb());
}

TEST_F(ChartTest, ZoomRectangleZoomsAndRestores) {
    auto chart = MakeChart();
    CPlotAxis* left = chart->GetLeftAxis();
    CPlotAxis* bottom = chart->GetBottomAxis();
    left->SetPanZoomEnabled(false);
    const PlotRect p = chart->GetPlottingRect();
    const int x0 = bottom->ValueToScreen(20), x1 = bottom->ValueToScreen(60);
    const double a = bottom->ScreenToValue(x0), b = bottom->ScreenToValue(x1);

    // A click without movement changes nothing.
    Press(*chart, Qt::RightButton, {x0, 100});
    Release(*chart, Qt::RightButton, {x0, 100});
    ExpectRange(bottom, 0, 100);

    Press(*chart, Qt::RightButton, {x0, 50});
    EXPECT_TRUE(chart->IsZoomRectActive());
    Move(*chart, {x1, 200}, Qt::RightButton);
    EXPECT_EQ(chart->GetZoomRect(), (PlotRect{x0, 50, x1, 200}));
    Release(*chart, Qt::RightButton, {x1, 200});
    EXPECT_FALSE(chart->IsZoomRectActive());
    ExpectRange(bottom, a, b);
    ExpectRange(left, -5, 5);  // its pan/zoom switch is off

    // Dragged to the upper left: back to the ranges of the last SetMinMax.
    Press(*chart, Qt::RightButton, {200, 200});
    Move(*chart, {150, 100}, Qt::RightButton);
    Release(*chart, Qt::RightButton, {150, 100});
    ExpectRange(bottom, 0, 100);
    EXPECT_TRUE(p.Contains({150, 100}));

    // Zoom off: the flags still come, nothing zooms.
    chart->SetZoomEnabled(false);
    chart->RightButtonDownEvent = false;
    chart->RightButtonUpEvent = false;
    Press(*chart, Qt::RightButton, {x0, 50});
    EXPECT_FALSE(chart->IsZoomRectActive());
    Move(*chart, {x1, 200}, Qt::RightButton);
    Release(*chart, Qt::RightButton, {x1, 200});
    ExpectRange(bottom, 0, 100);
    EXPECT_TRUE(chart->RightButtonDownEvent.exchange(false));
    EXPECT_TRUE(chart->RightButtonUpEvent.exchange(false));
}

TEST_F(ChartTest, PanMovesTheAxesAtOnceAndRedrawsAtTheNextPaint) {
    auto chart = MakeChart();
    CPlotAxis* bottom = chart->GetBottomAxis();
    CPlotAxis* left = chart->GetLeftAxis();
    left->SetPanZoomEnabled(false);
    CPlotLineSeries* series = chart->CreateLineSeries();
    const double x[] = {0, 50, 100}, y[] = {-4, 4, -4};
    series->AddPoints(x, y, 3);
    chart->RefreshCtrl();
    const QImage before = chart->GetMemoryDC()->copy();

    const double perPixel = 100.0 / bottom->GetAxisLength();
    Press(*chart, Qt::LeftButton, {200, 100});
    for (int step = 1; step <= 5; ++step) Move(*chart, {200 - 10 * step, 100 + step}, Qt::LeftButton);
    // The data follow the mouse: 50 pixels to the left show 50 pixels more on the right.
    ExpectRange(bottom, 50 * perPixel, 100 + 50 * perPixel);
    ExpectRange(left, -5, 5);
    EXPECT_EQ(DifferentPixels(before, *chart->GetMemoryDC()), 0);  // not redrawn yet
    Screen(*chart);
    EXPECT_GT(DifferentPixels(before, *chart->GetMemoryDC()), 0);  // one redraw for the five moves
    Release(*chart, Qt::LeftButton, {150, 105});
    EXPECT_TRUE(chart->LeftButtonDownEvent.exchange(false));
    EXPECT_TRUE(chart->LeftButtonUpEvent.exchange(false));
    EXPECT_FALSE(chart->LeftButtonUpEvent.load());

    // Pan off: the flags still come, the axes stay.
    chart->SetPanEnabled(false);
    bottom->UndoZoom();
    Press(*chart, Qt::LeftButton, {200, 100});
    Move(*chart, {100, 100}, Qt::LeftButton);
    Release(*chart, Qt::LeftButton, {100, 100});
    ExpectRange(bottom, 0, 100);
    EXPECT_TRUE(chart->LeftButtonDownEvent.load());
    EXPECT_TRUE(chart->LeftButtonUpEvent.load());
}

TEST_F(ChartTest, WheelCountsNotches) {
    auto chart = MakeChart();
    for (int i = 0; i < 3; ++i) Wheel(*chart, 120);
    EXPECT_EQ(chart->WheelCount.load(), 3);
    Wheel(*chart, 0);
    EXPECT_EQ(chart->WheelCount.load(), 3);
    Wheel(*chart, -120);
    Wheel(*chart, -15);  // a fine-grained wheel counts each message
    EXPECT_EQ(chart->WheelCount.load(), 1);
    EXPECT_EQ(chart->WheelCountSeen.load(), 0);
    EXPECT_EQ(chart->DefaultXSpan, 20000);
}

TEST_F(ChartTest, SeriesColoursMapsAndRemoval) {
    auto chart = MakeChart();
    std::vector<CPlotLineSeries*> series;
    for (int i = 0; i < 11; ++i) series.push_back(chart->CreateLineSeries());
    EXPECT_EQ(series[0]->GetColor(), QColor(255, 0, 0));
    EXPECT_EQ(series[1]->GetColor(), QColor(0, 150, 0));
    EXPECT_EQ(series[9]->GetColor(), QColor(64, 128, 128));
    EXPECT_EQ(series[10]->GetColor(), QColor(255, 0, 0));
    EXPECT_EQ(chart->GetSeriesCount(), 11u);

    chart->GoToFirstSeries();
    unsigned seen = 0, last = 0;
    while (CPlotSeries* s = chart->GetNextSeries()) {
        if (seen++) {
            EXPECT_GT(s->GetSeriesId(), last);
        }
        last = s->GetSeriesId();
    }
    EXPECT_EQ(seen, 11u);

    chart->RemoveSeries(series[10]->GetSeriesId() + 1000);
    EXPECT_EQ(chart->GetSeriesCount(), 11u);
    const unsigned id = series[3]->GetSeriesId();
    chart->RemoveSeries(id);
    EXPECT_EQ(chart->GetSeries(id), nullptr);
    EXPECT_EQ(chart->GetSeriesCount(), 10u);
    chart->RemoveCursor(12345);
    chart->RemoveAllSeries();
    EXPECT_EQ(chart->GetSeriesCount(), 0u);
}

namespace {

struct Recorder : SeriesMouseListener {
    std::vector<unsigned> ids;
    void OnMouseEventSeries(int, PlotPoint, CPlotSeries* series, unsigned) override {
        ids.push_back(series->GetSeriesId());
    }
};

}  // namespace

TEST_F(ChartTest, MouseEventsReachTheTopSeriesFirst) {
    auto chart = MakeChart();
    Recorder recorder;
    const double x[] = {0, 100}, y[] = {0, 0};
    CPlotLineSeries* lower = chart->CreateLineSeries();
    CPlotLineSeries* upper = chart->CreateLineSeries();
    for (CPlotLineSeries* s : {lower, upper}) {
        s->AddPoints(x, y, 2);
        s->SetMouseListener(&recorder);
    }
    const PlotPoint onBoth{200, chart->GetLeftAxis()->ValueToScreen(0)};
    chart->DispatchMouseEvent(LeftButtonDown, onBoth);
    ASSERT_EQ(recorder.ids.size(), 1u);
    EXPECT_EQ(recorder.ids[0], upper->GetSeriesId());
    chart->DispatchMouseEvent(MouseMoveEvent, onBoth);  // moves are not asked for
    EXPECT_EQ(recorder.ids.size(), 1u);
}

TEST_F(ChartTest, ResizeRemakesThePictureAndAnEmptyAreaDrawsNothing) {
    auto chart = MakeChart(400, 300);
    chart->resize(500, 200);
    QApplication::processEvents();
    ASSERT_NE(chart->GetMemoryDC(), nullptr);
    EXPECT_EQ(chart->GetMemoryDC()->size(), QSize(500, 200));
    EXPECT_EQ(chart->GetPlottingRect().right, 497 - 18);

    // Nothing to draw into: no picture, no division by the empty sizes.
    chart->resize(0, 0);
    QApplication::processEvents();
    chart->RefreshCtrl();
    EXPECT_EQ(chart->GetMemoryDC(), nullptr);
    chart->resize(300, 0);
    chart->RefreshCtrl();
    EXPECT_EQ(chart->GetMemoryDC(), nullptr);
    chart->resize(300, 200);
    EXPECT_NE(chart->GetMemoryDC(), nullptr);
}

TEST_F(ChartTest, AReplacedAxisTakesOverItsSeriesAndCursors) {
    auto chart = MakeChart();
    CPlotLineSeries* series = chart->CreateLineSeries();
    CPlotCrossHairCursor* cursor = chart->CreateCrossHairCursor();
    CPlotStandardAxis* bottom = chart->CreateStandardAxis(BottomAxis);
    bottom->SetMinMax(0, 10);
    EXPECT_EQ(series->GetHorizontalAxis(), bottom);
    EXPECT_EQ(cursor->GetHorizontalAxis(), bottom);
    series->AddPoint(5, 1);
    Move(*chart, {200, 100});
    EXPECT_EQ(cursor->GetScreenX(), 200);
}

TEST_F(ChartTest, SavesItsPictureAsAnImageFile) {
    auto chart = MakeChart(300, 200);
    test_support::TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "chart.png").string());
    ASSERT_TRUE(chart->SaveAsImage(file, {}, 24));
    QImageReader reader(file);
    EXPECT_EQ(reader.size(), QSize(300, 200));
    ASSERT_TRUE(chart->SaveAsImage(file, {10, 10, 110, 60}, 32, "bmp"));
    EXPECT_EQ(QImageReader(file, "bmp").size(), QSize(100, 50));
    EXPECT_EQ(chart->GetPlottingRect(), (PlotRect{43, 14, 279, 175}));  // the picture on screen keeps its layout
    EXPECT_FALSE(chart->SaveAsImage(QString::fromStdString((dir.path() / "no/such/folder/x.png").string()), {}, 32));
}

TEST_F(ChartTest, DatesAsAxisValues) {
    EXPECT_EQ(CPlotCtrl::DateAsAxisValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0);
    EXPECT_EQ(CPlotCtrl::DateAsAxisValue(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(CPlotCtrl::DateAsAxisValue(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(CPlotCtrl::DateAsAxisValue(QDateTime(QDate(2000, 1, 1), QTime(0, 0))), 36526);
    for (double v : {0.0, 2.75, -1.25, 36526.5, 45000.125})
        EXPECT_DOUBLE_EQ(CPlotCtrl::DateAsAxisValue(CPlotCtrl::AxisValueAsDate(v)), v);
    EXPECT_FALSE(CPlotCtrl::AxisValueAsDate(std::nan("")).isValid());
}

namespace {

struct PartsListener : ChartMouseListener {
    std::vector<std::string> heard;
    void OnTitleMouseEvent(int event, PlotPoint) override { heard.push_back("title " + std::to_string(event)); }
    void OnAxisMouseEvent(int event, PlotPoint, CPlotAxis* axis) override {
        heard.push_back((axis->IsHorizontal() ? "bottom " : "left ") + std::to_string(event));
    }
    void OnLegendMouseEvent(int event, PlotPoint) override { heard.push_back("legend " + std::to_string(event)); }
    void OnPlotAreaMouseEvent(int event, PlotPoint) override { heard.push_back("plot " + std::to_string(event)); }
};

}  // namespace

TEST_F(ChartTest, MouseListenerHearsThePartsUnderThePoint) {
    auto chart = MakeChart();
    PartsListener listener;
    chart->SetMouseListener(&listener);
    chart->GetTitle()->AddString(QStringLiteral("title"));
    CPlotLineSeries* s = chart->CreateLineSeries();
    s->SetName(QStringLiteral("trace"));
    chart->GetLegend()->SetVisible(true);
    chart->GetLegend()->UndockLegend(0, 0);
    const PlotRect legend = chart->GetLegend()->GetRect();
    const PlotRect p = chart->GetPlottingRect();

    Press(*chart, Qt::LeftButton, {200, 5});
    Release(*chart, Qt::LeftButton, {p.left + 5, p.top + 5});
    Move(*chart, {legend.left + 2, legend.top + 2});
    Press(*chart, Qt::RightButton, {20, 100});
    Release(*chart, Qt::RightButton, {200, p.bottom + 5});
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"title 2", "plot 1", "legend 0", "left 5", "bottom 4"}));
}

TEST_F(ChartTest, PrintsOnePageThroughThePrinter) {
    auto chart = MakeChart(300, 200);
    chart->CreateLineSeries()->AddPoint(10, 1);
    test_support::TempDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = QString::fromStdString((dir.path() / "chart.pdf").string());
    printer.setOutputFileName(file);
    ASSERT_TRUE(chart->Print(QStringLiteral("recording"), &printer));
    EXPECT_GT(QFileInfo(file).size(), 0);
    // The screen's layout is back after printing.
    EXPECT_EQ(chart->GetPlottingRect(), (PlotRect{43, 14, 279, 175}));
}
