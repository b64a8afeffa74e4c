// The points, surface, bar, candlestick and Gantt series in a chart: their
// pixels (shapes, borders, shadows, hatch directions, gradients), bar
// groups and stacks kept per chart, incremental drawing, orderings and hit
// tests.

#include "tests/chart/plot/chart_fixture.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

using namespace chart_test;
using plot::PlotPoint;
using plot::PlotRect;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kShadow(150, 150, 150);

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y); }

// The pixels of one colour inside a rectangle.
std::set<std::pair<int, int>> PixelsOf(const QImage& image, const QColor& colour, const PlotRect& r) {
    std::set<std::pair<int, int>> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (image.pixel(x, y) == colour.rgb()) pixels.insert({x, y});
    return pixels;
}

// The share of set pixels whose neighbour in the direction (dx, dy) is set too.
double Continued(const std::set<std::pair<int, int>>& pixels, int dx, int dy, const PlotRect& r) {
    int n = 0, continued = 0;
    for (const auto& [x, y] : pixels) {
        if (!r.Deflated(1).Contains({x + dx, y + dy})) continue;
        ++n;
        if (pixels.count({x + dx, y + dy})) ++continued;
    }
    return n == 0 ? 0 : double(continued) / n;
}

PlotPoint ScreenOf(const CPlotCtrl& chart, double x, double y) {
    return {chart.GetBottomAxis()->ValueToScreen(x), chart.GetLeftAxis()->ValueToScreen(y)};
}

}  // namespace

TEST_F(ChartTest, PointsSeriesDrawsItsShapes) {
    auto chart = MakeChart();
    CPlotPointsSeries* s = chart->CreatePointsSeries();
    s->SetColor(kRed);
    s->AddPoint(50, 0);
    s->AddPoint(20, 2);
    chart->RefreshCtrl();
    const PlotPoint p = ScreenOf(*chart, 50, 0);
    QImage image = Screen(*chart);
    // A 5 by 5 ellipse: red inside, a black border, nothing outside (98..102).
    EXPECT_EQ(At(image, p.x, p.y), kRed.rgb());
    EXPECT_EQ(At(image, p.x - 2, p.y), kBlack.rgb());
    EXPECT_EQ(At(image, p.x + 1, p.y), kBlack.rgb());
    EXPECT_TRUE(PixelsOf(image, kBlack, {p.x + 2, p.y - 3, p.x + 4, p.y + 4}).empty());
    EXPECT_EQ(PixelsOf(image, kBlack, {p.x - 3, p.y - 3, p.x + 3, p.y + 3}),
              PixelsOf(image, kBlack, {p.x - 2, p.y - 2, p.x + 2, p.y + 2}));

    // Rectangles with a shadow: grey two pixels right and down.
    s->SetPointType(CPlotPointsSeries::ptRectangle);
    s->SetPointSize(9, 9);
    s->EnableShadow(true);
    image = Screen(*chart);
    EXPECT_EQ(At(image, p.x - 4, p.y - 4), kBlack.rgb());
    EXPECT_EQ(At(image, p.x + 3, p.y + 3), kBlack.rgb());
    EXPECT_EQ(At(image, p.x + 5, p.y + 5), kShadow.rgb());
    EXPECT_EQ(At(image, p.x, p.y), kRed.rgb());

    // Triangles point up: border at the apex and along the base.
    s->EnableShadow(false);
    s->SetPointType(CPlotPointsSeries::ptTriangle);
    image = Screen(*chart);
    EXPECT_EQ(At(image, p.x, p.y - 4), kBlack.rgb());
    EXPECT_EQ(At(image, p.x - 3, p.y + 4), kBlack.rgb());
    EXPECT_NE(At(image, p.x - 3, p.y - 3), kBlack.rgb());

    // A new point is drawn into the picture at once, without a full redraw.
    s->AddPoint(80, -2);
    const PlotPoint q = ScreenOf(*chart, 80, -2);
    EXPECT_EQ(At(Screen(*chart), q.x, q.y + 1), kRed.rgb());
    EXPECT_EQ(s->GetLastDrawnIndex(), 3u);

    // Hits within 5 pixels; the last point of the shown range is not tested.
    unsigned index = 0;
    EXPECT_TRUE(s->IsPointOnSeries({p.x + 5, p.y - 5}, index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(s->IsPointOnSeries({p.x + 6, p.y}, index));
    EXPECT_EQ(index, unsigned(-1));
    EXPECT_FALSE(s->IsPointOnSeries(q, index));
}

TEST_F(ChartTest, SurfaceHatchesRunTheirWay) {
    auto chart = MakeChart();
    CPlotSurfaceSeries* s = chart->CreateSurfaceSeries();
    s->SetColor(kRed);
    s->AddPoint(0, 4);
    s->AddPoint(100, 4);
    const PlotPoint corner = ScreenOf(*chart, 10, 3);
    const PlotRect inside{corner.x, corner.y, corner.x + 60, corner.y + 60};
    struct Case {
        int style;
        int dx, dy;  // the direction the lines run in
    };
    // 1 runs down to the right, 2 up to the right; 9 is horizontal like 5.
    for (const Case c : {Case{1, 1, 1}, Case{2, 1, -1}, Case{5, 1, 0}, Case{6, 0, 1}, Case{9, 1, 0}}) {
        s->SetFillStyle(c.style);
        const auto pixels = PixelsOf(Screen(*chart), kRed, inside);
        ASSERT_GT(pixels.size(), 200u) << c.style;
        EXPECT_LT(pixels.size(), 60u * 60u / 2) << c.style;
        EXPECT_GT(Continued(pixels, c.dx, c.dy, inside), 0.9) << c.style;
        EXPECT_LT(Continued(pixels, c.dy, -c.dx, inside), 0.2) << c.style;
    }
    s->SetFillStyle(3);
    const auto cross = PixelsOf(Screen(*chart), kRed, inside);
    EXPECT_GT(Continued(cross, 1, 0, inside), 0.4);
    EXPECT_GT(Continued(cross, 0, 1, inside), 0.4);
    EXPECT_GT(Continued(cross, 1, 1, inside), 0.1);
    EXPECT_LT(Continued(cross, 1, 1, inside), 0.3);
    s->SetFillStyle(0);
    EXPECT_EQ(PixelsOf(Screen(*chart), kRed, inside).size(), 3600u);
    // Nothing above the curve; the frame of the plotting rectangle stays.
    const PlotPoint above = ScreenOf(*chart, 50, 4.5);
    EXPECT_NE(At(Screen(*chart), above.x, above.y), kRed.rgb());
    unsigned index = 0;
    EXPECT_TRUE(s->IsPointOnSeries(ScreenOf(*chart, 50, 0), index));
    EXPECT_FALSE(s->IsPointOnSeries(above, index));

    s->SetVisible(false);
    EXPECT_TRUE(PixelsOf(Screen(*chart), kRed, inside).empty());
}

TEST_F(ChartTest, SurfaceOrderingFollowsItsDirection) {
    auto chart = MakeChart();
    CPlotSurfaceSeries* s = chart->CreateSurfaceSeries();
    s->AddPoint(10, 3);
    s->AddPoint(20, -1);
    s->AddPoint(30, 1);
    s->SetSeriesOrdering(poYOrdering);  // changes nothing
    EXPECT_EQ(s->GetPoint(0).X, 10);
    s->SetHorizontal(false);
    EXPECT_EQ(s->GetPoint(0).Y, -1);
    EXPECT_EQ(s->GetPoint(2).Y, 3);
    // A vertical surface fills from the left axis to the curve.
    s->SetColor(kRed);
    s->SetFillStyle(0);
    const QImage image = Screen(*chart);
    const PlotPoint left = ScreenOf(*chart, 2, 0), right = ScreenOf(*chart, 40, 0);
    EXPECT_EQ(At(image, left.x, left.y), kRed.rgb());
    EXPECT_NE(At(image, right.x, right.y), kRed.rgb());
}

TEST_F(ChartTest, BarGroupsAreKeptPerChart) {
    auto a = MakeChart();
    auto b = MakeChart();
    CPlotBarSeries* a1 = a->CreateBarSeries();
    CPlotBarSeries* b1 = b->CreateBarSeries();
    CPlotBarSeries* a2 = a->CreateBarSeries();
    EXPECT_EQ(a1->GetBarOffset(), -20);
    EXPECT_EQ(a2->GetBarOffset(), 0);
    EXPECT_EQ(b1->GetBarOffset(), -10);  // the other chart's bars do not count
    a2->SetGroupId(1);
    EXPECT_EQ(a1->GetBarOffset(), -10);
    a->RemoveSeries(a2->GetSeriesId());
    EXPECT_EQ(a1->GetBarOffset(), -10);
    b.reset();
    a->RefreshCtrl();
    EXPECT_EQ(a1->GetBarOffset(), -10);
}

TEST_F(ChartTest, BarsStandOnTheAxisAndStack) {
    auto chart = MakeChart();
    CPlotBarSeries* first = chart->CreateBarSeries();
    CPlotBarSeries* second = chart->CreateBarSeries();
    first->SetColor(kRed);
    second->SetColor(QColor(0, 0, 255));
    first->AddPoint(50, 2);
    second->AddPoint(50, 1);
    const PlotRect plotting = chart->GetPlottingRect();
    const int x = chart->GetBottomAxis()->ValueToScreen(50);
    first->RefreshStackedCache();
    // Side by side, from the bottom edge of the plotting rectangle up.
    PlotRect r = first->GetBarRectangle(0, first->GetBarOffset());
    EXPECT_EQ(r, (PlotRect{x - 20, chart->GetLeftAxis()->ValueToScreen(2), x, plotting.bottom + 1}));
    second->RefreshStackedCache();
    EXPECT_EQ(second->GetBarRectangle(0, second->GetBarOffset()).left, x);

    // A default bar: a black border, the series colour at both sides and
    // white in the middle.
    chart->RefreshCtrl();
    QImage image = Screen(*chart);
    const int mid = (r.top + plotting.bottom) / 2;
    EXPECT_EQ(At(image, r.left, mid), kBlack.rgb());
    EXPECT_EQ(At(image, r.left + 1, mid), kRed.rgb());
    EXPECT_EQ(At(image, r.right - 2, mid), kRed.rgb());
    EXPECT_GT(qRed(At(image, r.left + 10, mid)), 230);
    EXPECT_GT(qBlue(At(image, r.left + 10, mid)), 200);
    EXPECT_EQ(At(image, r.left + 5, r.top), kBlack.rgb());

    // Stacked: the second bar runs from the first's value to the sum.
    first->SetStacked(true);
    second->SetStacked(true);
    first->RefreshStackedCache();
    second->RefreshStackedCache();
    const int offset = second->GetBarOffset();
    EXPECT_EQ(offset, -10);
    r = second->GetBarRectangle(0, offset);
    EXPECT_EQ(
        r, (PlotRect{x - 10, chart->GetLeftAxis()->ValueToScreen(3), x + 10, chart->GetLeftAxis()->ValueToScreen(2)}));
    unsigned index = 0;
    second->AddPoint(60, 1);  // the hit test leaves out the last shown point
    EXPECT_TRUE(second->IsPointOnSeries({x, r.top + 1}, index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(second->IsPointOnSeries({x, r.bottom}, index));

    // Horizontal bars order their points by Y and reach from the left edge.
    first->SetStacked(false);
    first->SetHorizontal(true);
    first->AddPoint(30, -2);
    EXPECT_EQ(first->GetPoint(0).Y, -2);
    first->RefreshStackedCache();
    r = first->GetBarRectangle(0, first->GetBarOffset());
    EXPECT_EQ(r.left, plotting.left);
    EXPECT_EQ(r.right, chart->GetBottomAxis()->ValueToScreen(30));
}

TEST_F(ChartTest, CandlesShowRiseAndFall) {
    auto chart = MakeChart();
    CPlotCandlestickSeries* s = chart->CreateCandlestickSeries();
    s->SetColor(kRed);
    s->AddPoint(30, 0, 4, 3, 1);  // fell: filled
    s->AddPoint(60, 0, 4, 1, 3);  // rose: white
    s->AddPoint(90, -1, 1, 0, 0);
    chart->RefreshCtrl();
    const QImage image = Screen(*chart);
    auto* v = chart->GetLeftAxis();
    const int x1 = chart->GetBottomAxis()->ValueToScreen(30), x2 = chart->GetBottomAxis()->ValueToScreen(60);
    const int y2 = v->ValueToScreen(2);
    EXPECT_EQ(At(image, x1, y2), kRed.rgb());
    EXPECT_EQ(At(image, x1 - 2, y2), kRed.rgb());
    EXPECT_EQ(At(image, x2 - 2, y2), QColor(255, 255, 255).rgb());
    // Seven pixels wide with a red outline, wicks above and below the body.
    EXPECT_EQ(At(image, x2 - 3, y2), kRed.rgb());
    EXPECT_EQ(At(image, x2 + 3, y2), kRed.rgb());
    EXPECT_NE(At(image, x2 + 4, y2), kRed.rgb());
    EXPECT_EQ(At(image, x2, v->ValueToScreen(3.5)), kRed.rgb());
    EXPECT_EQ(At(image, x2, v->ValueToScreen(0.5)), kRed.rgb());
    EXPECT_NE(At(image, x2 + 1, v->ValueToScreen(3.5)), kRed.rgb());
    // The shadow lies two pixels right and down.
    EXPECT_EQ(At(image, x2 + 5, y2), kShadow.rgb());
    // Open equal to close: a body one pixel high.
    const int x3 = chart->GetBottomAxis()->ValueToScreen(90), y0 = v->ValueToScreen(0);
    EXPECT_EQ(At(image, x3 - 3, y0), kRed.rgb());
    EXPECT_NE(At(image, x3 - 3, y0 - 1), kRed.rgb());
    EXPECT_NE(At(image, x3 - 3, y0 + 1), kRed.rgb());

    // A click on the wick above the body hits the candle.
    unsigned index = 0;
    EXPECT_TRUE(s->IsPointOnSeries({x2, v->ValueToScreen(3.8)}, index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(s->IsPointOnSeries({x2 + 4, y2}, index));
    EXPECT_EQ(s->GetPoint(0).GetY(), 2);
    double min = 0, max = 0;
    EXPECT_TRUE(s->GetSeriesYMinMax(min, max));
    EXPECT_EQ(min, -1);
    EXPECT_EQ(max, 4);
}

TEST_F(ChartTest, GanttBarsAndTheirOrder) {
    auto chart = MakeChart();
    CPlotGanttSeries* s = chart->CreateGanttSeries();
    s->SetColor(kRed);
    s->AddPoint(20, 50, 3);
    s->AddPoint(50, 20, 1);  // end before start: drawn like its mirror
    s->AddPoint(60, 90, 2);
    EXPECT_EQ(s->GetPoint(0).YValue, 1);
    EXPECT_EQ(s->GetPoint(1).YValue, 2);
    EXPECT_EQ(s->GetPoint(2).YValue, 3);
    EXPECT_EQ(SPlotGanttPoint(100, 110, 0).GetX(), 105);
    chart->RefreshCtrl();
    const QImage image = Screen(*chart);
    const PlotRect r = s->GetBarRect(0);
    const int xs = chart->GetBottomAxis()->ValueToScreen(20), xe = chart->GetBottomAxis()->ValueToScreen(50);
    const int y = chart->GetLeftAxis()->ValueToScreen(1);
    EXPECT_EQ(r, (PlotRect{xs, y - 10, xe, y + 10}));
    EXPECT_EQ(At(image, r.left, y), kBlack.rgb());
    EXPECT_EQ(At(image, r.left + 5, r.top), kBlack.rgb());
    EXPECT_EQ(At(image, r.left + 1, y), kRed.rgb());
    // Two halves of equal width; an odd inside leaves its last column as it was.
    EXPECT_EQ(At(image, r.left + (r.Width() - 2) / 2 * 2, y), kRed.rgb());
    const int middle = r.left + 1 + (r.Width() - 2) / 2;
    EXPECT_GT(qGreen(At(image, middle, y)), 230);
    EXPECT_EQ(At(image, r.right + 1, r.bottom + 1), kShadow.rgb());
    EXPECT_NE(At(image, r.right + 2, y), kShadow.rgb());

    unsigned index = 0;
    EXPECT_TRUE(s->IsPointOnSeries({r.left + 3, y + 9}, index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(s->IsPointOnSeries({r.left + 3, y + 10}, index));
    EXPECT_EQ(index, unsigned(-1));

    // The visible range follows the vertical axis: bars out of it and more
    // than one point away are not drawn.
    s->AddPoint(10, 30, 40);
    s->AddPoint(10, 30, 50);
    chart->GetLeftAxis()->SetMinMax(0, 4);
    unsigned first = 0, last = 0;
    ASSERT_TRUE(s->GetVisiblePoints(first, last));
    ASSERT_LT(last, 4u);
    chart->RefreshCtrl();
    EXPECT_EQ(s->GetLastDrawnIndex(), last + 2);
}

TEST_F(ChartTest, LegendSymbolsOfTheNewSeries) {
    auto chart = MakeChart();
    const std::vector<CPlotSeries*> all = {chart->CreatePointsSeries(), chart->CreateSurfaceSeries(),
                                           chart->CreateBarSeries(), chart->CreateCandlestickSeries(),
                                           chart->CreateGanttSeries()};
    const PlotRect icon{10, 10, 40, 26};
    for (CPlotSeries* s : all) {
        s->SetColor(kRed);
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 0));
        s->DrawLegend(&painter, icon);  // no name: nothing
        EXPECT_TRUE(PixelsOf(image, kRed, {0, 0, 60, 40}).empty()) << s->GetSeriesId();
        s->SetName(QStringLiteral("trace"));
        s->DrawLegend(&painter, icon);
        painter.end();
        const auto red = PixelsOf(image, kRed, {0, 0, 60, 40});
        EXPECT_FALSE(red.empty()) << s->GetSeriesId();
        // Inside the icon (the candle's wick ends on its bottom edge).
        EXPECT_EQ(red, PixelsOf(image, kRed, {icon.left, icon.top, icon.right + 1, icon.bottom + 1}));
    }
}
