// Series in a chart: the XY fill operations, the visible range and its
// extremes, straight drawing with its last-drawn index, incremental drawing,
// shadows, smooth curves, hit tests, legend symbols and ids.

#include "tests/chart/plot/chart_fixture.h"

#include <QPainter>
#include <cmath>
#include <vector>

using namespace chart_test;
using plot::PlotPoint;
using plot::PlotRect;

namespace {

std::vector<std::pair<double, double>> PointsOf(const CPlotXYSeries& s) {
    std::vector<std::pair<double, double>> points;
    for (unsigned i = 0; i < s.GetPointsCount(); ++i) points.emplace_back(s.GetXPointValue(i), s.GetYPointValue(i));
    return points;
}

// Points at X = 0..9 (Y = X) on a fixed bottom axis over 3.5..7.5.
CPlotLineSeries* TenPoints(CPlotCtrl& chart) {
    chart.GetBottomAxis()->SetMinMax(3.5, 7.5);
    CPlotLineSeries* s = chart.CreateLineSeries();
    std::vector<double> x(10), y(10);
    for (int i = 0; i < 10; ++i) x[i] = y[i] = i - 5;
    for (int i = 0; i < 10; ++i) x[i] = i;
    s->AddPoints(x.data(), y.data(), 10);
    chart.RefreshCtrl();
    return s;
}

int Count(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb()) ++n;
    return n;
}

}  // namespace

TEST_F(ChartTest, FillOperationsScaleAndOffset) {
    auto chart = MakeChart();
    CPlotLineSeries* s = chart->CreateLineSeries();
    const double x[] = {0, 1}, y[] = {1000, 2000};
    s->AddPointsScaledOffset(x, y, 5, 1000, -2, 2);
    EXPECT_EQ(PointsOf(*s), (std::vector<std::pair<double, double>>{{5, -1}, {6, 0}}));

    s->SetPointsScaledOffset(x, y, 1000, -2, 2);
    EXPECT_EQ(PointsOf(*s), (std::vector<std::pair<double, double>>{{0, -1}, {1, 0}}));
    s->SetPointsScaledOffset(x, y, 1000, -2, 0);
    EXPECT_EQ(s->GetPointsCount(), 0u);

    struct Band {
        double band, y;
    };
    for (const Band b : {Band{3, 40}, Band{-4, -30}, Band{0, 10}, Band{2.5, 10}, Band{5, 10}}) {
        s->ClearSeries();
        const double one[] = {0}, hundred[] = {100};
        s->AddPointsBanded(one, hundred, 10, b.band, 1);
        EXPECT_EQ(s->GetYPointValue(0), b.y) << b.band;
    }
    s->ClearSeries();
    s->AddPointsScaled(x, y, 10, 2);
    EXPECT_EQ(s->GetYPointValue(1), 200);
    s->SetPoints(x, y, 2);
    s->SetPointTag(1, 7);
    s->SetXPointValue(1, -1);  // re-sorted: the tag travels with its point
    EXPECT_EQ(s->GetXPointValue(0), -1);
    EXPECT_EQ(s->GetPointTag(0), 7);

    // ClearSeries keeps the ordering and starts over.
    s->ClearSeries();
    EXPECT_EQ(s->GetPointsCount(), 0u);
    EXPECT_EQ(s->GetPointsArray().GetCapacity(), 1000u);
    EXPECT_EQ(s->GetPointsArray().GetOrdering(), poXOrdering);
    EXPECT_EQ(s->GetLastDrawnIndex(), 0u);
    double min, max;
    EXPECT_FALSE(s->GetSeriesXMinMax(min, max));
    unsigned first, last;
    EXPECT_FALSE(s->GetVisiblePoints(first, last));
}

TEST_F(ChartTest, VisibleExtremesLeaveOutTheLastIndex) {
    auto chart = MakeChart();
    chart->GetBottomAxis()->SetMinMax(1.5, 4.5);
    CPlotLineSeries* s = chart->CreateLineSeries();
    const double x[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, y[] = {0, 50, 7, -3, 100, 1, 1, 1, 1, 1};
    s->AddPoints(x, y, 10);
    unsigned first, last, minIndex, maxIndex;
    ASSERT_TRUE(s->GetVisiblePoints(first, last));
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 4u);
    double min, max;
    ASSERT_TRUE(s->GetVisibleYMinMax(min, max, minIndex, maxIndex));
    EXPECT_EQ(min, -3);
    EXPECT_EQ(max, 7);  // point 4 (Y 100) is not examined
    EXPECT_EQ(minIndex, 3u);
    EXPECT_EQ(maxIndex, 2u);
    ASSERT_TRUE(s->GetVisibleXMinMax(min, max));
    EXPECT_EQ(min, 2);
    EXPECT_EQ(max, 3);
    s->SetVisible(false);
    EXPECT_FALSE(s->GetVisibleXMinMax(min, max));
    EXPECT_FALSE(s->GetSeriesYMinMax(min, max));
}

TEST_F(ChartTest, StraightDrawingJoinsTheWidenedVisibleRange) {
    auto chart = MakeChart();
    CPlotLineSeries* s = TenPoints(*chart);
    EXPECT_EQ(s->GetLastDrawnIndex(), 8u);  // points 2 to 8 joined
    s->AddPoint(10, 5);
    EXPECT_EQ(s->GetLastDrawnIndex(), 10u);
    // The incremental segments left the picture as a full refresh draws it.
    const QImage incremental = chart->GetMemoryDC()->copy();
    chart->RefreshCtrl();
    EXPECT_EQ(DifferentPixels(incremental, *chart->GetMemoryDC()), 0);

    // While refreshes are held back, new points are left to the full refresh.
    const unsigned drawn = s->GetLastDrawnIndex();
    chart->EnableRefresh(false);
    s->AddPoint(11, -5);
    EXPECT_EQ(s->GetLastDrawnIndex(), drawn);
    EXPECT_TRUE(chart->IsRefreshPending());
    chart->EnableRefresh(true);
    EXPECT_FALSE(chart->IsRefreshPending());
}

TEST_F(ChartTest, OnePointDrawsNothingAndTwoPointsOneSegment) {
    auto chart = MakeChart();
    const QColor colour(1, 2, 250);
    CPlotLineSeries* s = chart->CreateLineSeries();
    s->SetColor(colour);
    s->AddPoint(50, 0);
    chart->RefreshCtrl();
    EXPECT_EQ(Count(*chart->GetMemoryDC(), colour), 0);
    s->AddPoint(60, 0);
    chart->RefreshCtrl();
    const int x0 = chart->GetBottomAxis()->ValueToScreen(50), x1 = chart->GetBottomAxis()->ValueToScreen(60);
    EXPECT_EQ(Count(*chart->GetMemoryDC(), colour), x1 - x0);  // the end pixel is left out
}

TEST_F(ChartTest, ShadowAndSmoothDrawTheWholeSeries) {
    auto chart = MakeChart();
    CPlotLineSeries* s = TenPoints(*chart);
    s->EnableShadow(true);
    s->SetShadowColor(QColor(20, 20, 20));
    chart->GetBottomAxis()->SetMinMax(0, 20);
    s->AddPoint(12, 0);  // redrawn through DrawAll
    EXPECT_EQ(s->GetLastDrawnIndex(), 10u);
    EXPECT_GT(Count(*chart->GetMemoryDC(), QColor(20, 20, 20)), 0);

    s->EnableShadow(false);
    s->SetSmooth(true);
    const unsigned before = s->GetLastDrawnIndex();
    s->AddPoint(13, 2);
    EXPECT_EQ(s->GetLastDrawnIndex(), before);  // smooth drawing leaves it
    EXPECT_GT(Count(*chart->GetMemoryDC(), s->GetColor()), 0);

    std::vector<SPlotXYPoint> knots, c1, c2;
    CPlotLineSeries* curve = chart->CreateLineSeries();
    const double x[] = {0, 1, 2}, y[] = {0, 2, 0};
    curve->AddPoints(x, y, 3);
    curve->GetBezierControlPoints(0, 3, knots, c1, c2);
    ASSERT_EQ(c1.size(), 2u);
    EXPECT_NEAR(c1[1].X, 4.0 / 3, 1e-12);
    EXPECT_NEAR(c2[1].Y, 4.0 / 3, 1e-12);
    EXPECT_EQ(knots.size(), 3u);
    const double r[] = {2, 3};
    const std::vector<double> solved = CPlotXYSeries::SolveControlPoints(r, 2);
    EXPECT_NEAR(solved[0], 1.0 / 3, 1e-12);
}

TEST_F(ChartTest, HitTestsFindSegmentsAndEnds) {
    auto chart = MakeChart();
    CPlotLineSeries* s = chart->CreateLineSeries();
    const double x[] = {10, 90}, y[] = {0, 0};
    s->AddPoints(x, y, 2);
    const int y0 = chart->GetLeftAxis()->ValueToScreen(0);
    const int x0 = chart->GetBottomAxis()->ValueToScreen(10), x1 = chart->GetBottomAxis()->ValueToScreen(90);
    unsigned index = 0;
    EXPECT_TRUE(s->IsPointOnSeries({(x0 + x1) / 2, y0 + 2}, index));
    EXPECT_EQ(index, unsigned(-1));
    EXPECT_TRUE(s->IsPointOnSeries({x0 + 3, y0 - 1}, index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(s->IsPointOnSeries({x1, y0}, index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(s->IsPointOnSeries({(x0 + x1) / 2, y0 + 4}, index));
    EXPECT_FALSE(s->IsPointOnSeries({x0 - 3, y0}, index));
    EXPECT_FALSE(CPlotLineSeries::IsNearLine({5, 5}, {5, 5}, {5, 5}));
    EXPECT_FALSE(s->OnMouseEvent(LeftButtonDown, {(x0 + x1) / 2, y0}));  // no listener
}

TEST_F(ChartTest, LegendSymbolIsTenPixelsWide) {
    auto chart = MakeChart();
    CPlotLineSeries* s = chart->CreateLineSeries();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        s->DrawLegend(&painter, {2, 5, 18, 22});
    }
    EXPECT_EQ(Count(image, s->GetColor()), 0);  // no name, no symbol
    s->SetName(QStringLiteral("trace"));
    {
        QPainter painter(&image);
        s->DrawLegend(&painter, {2, 5, 18, 22});
    }
    int rows = 0;
    for (int y = 0; y < 30; ++y) rows += image.pixel(10, y) == s->GetColor().rgb();
    EXPECT_EQ(rows, 10);
}

TEST_F(ChartTest, SeriesIdsGrowAcrossCharts) {
    auto a = MakeChart();
    auto b = MakeChart();
    const unsigned first = a->CreateLineSeries()->GetSeriesId();
    EXPECT_EQ(b->CreateLineSeries()->GetSeriesId(), first + 1);
    EXPECT_EQ(a->CreateLineSeries()->GetSeriesId(), first + 2);
}
