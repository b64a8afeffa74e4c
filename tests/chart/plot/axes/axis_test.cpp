// Axes in a chart: ticks and grid, single-value ranges, zoom limit, pan and
// zoom switches, automatic ranges, undo, refused limits, scroll-bar steps,
// axis labels and the grid's lines.

#include "tests/chart/plot/chart_fixture.h"

#include "chart/plot/axes/plot_grid.h"
#include "chart/plot/axes/plot_scroll_bar.h"

#include <QPainter>
#include <cmath>
#include <limits>

using namespace chart_test;
using plot::PlotRect;

namespace {

void ExpectRange(const CPlotAxis* axis, double min, double max) {
    double a, b;
    axis->GetMinMax(a, b);
    EXPECT_NEAR(a, min, 1e-12);
    EXPECT_NEAR(b, max, 1e-12);
}

std::vector<QString> Labels(CPlotStandardAxis* axis) {
    std::vector<QString> labels;
    double v = axis->GetFirstTickValue(), next;
    labels.push_back(axis->GetTickLabel(v));
    while (labels.size() < 100 && axis->GetNextTickValue(v, next)) labels.push_back(axis->GetTickLabel(v = next));
    return labels;
}

}  // namespace

TEST_F(ChartTest, TicksOfTheStandardAxisReachTheGrid) {
    auto chart = MakeChart(400, 300);
    auto* left = static_cast<CPlotStandardAxis*>(chart->GetLeftAxis());
    // -5..5 in steps of 1 over the plotting rectangle's height.
    const std::vector<int>& ticks = left->GetGrid()->GetTicks();
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks.front(), 275);
    EXPECT_EQ(ticks.back(), 14);
    EXPECT_EQ(Labels(left).front(), QStringLiteral("-5"));
    EXPECT_EQ(Labels(left).back(), QStringLiteral("5"));

    // Automatic ticks over 0..3 on a 336-pixel axis: 0.5 with one decimal.
    auto* bottom = static_cast<CPlotStandardAxis*>(chart->GetBottomAxis());
    bottom->SetTickIncrement(true, 0);
    bottom->SetMinMax(0, 3);
    EXPECT_EQ(bottom->GetTickIncrement(), 0.5);
    EXPECT_EQ(Labels(bottom), (std::vector<QString>{"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"}));

    // A fixed increment starts at the first multiple inside the range.
    bottom->SetTickIncrement(false, 1);
    bottom->SetMinMax(0.5, 10);
    EXPECT_EQ(bottom->GetFirstTick(), 1);
    bottom->SetTickIncrement(false, 0.01);
    EXPECT_EQ(bottom->GetDecimals(), 2u);

    // min = max: one tick, its label in the middle; with automatic ticks the increment becomes 0.
    bottom->SetTickIncrement(true, 0);
    bottom->SetMinMax(7, 7);
    EXPECT_EQ(bottom->GetTickIncrement(), 0);
    ASSERT_EQ(bottom->GetGrid()->GetTicks().size(), 1u);
    const PlotRect p = chart->GetPlottingRect();
    EXPECT_EQ(bottom->ValueToScreen(123), p.left + p.Width() / 2);
    EXPECT_EQ(bottom->ScreenToValue(p.right), 7);
}

TEST_F(ChartTest, DiscreteAxisCentresValuesInTheirInterval) {
    auto chart = MakeChart(400, 300);
    auto* bottom = static_cast<CPlotStandardAxis*>(chart->GetBottomAxis());
    bottom->SetDiscrete(true);
    EXPECT_EQ(bottom->ValueToScreen(20.3), bottom->ValueToScreenStandard(25));
    EXPECT_EQ(bottom->ValueToScreen(-0.2), bottom->ValueToScreenStandard(5));
    EXPECT_EQ(bottom->ValueToScreen(-10.2), bottom->ValueToScreenStandard(-5));
    EXPECT_EQ(bottom->GetFirstTickValue(), -10);
}

TEST_F(ChartTest, ZoomPanAndScrollLimits) {
    auto chart = MakeChart();
    CPlotAxis* bottom = chart->GetBottomAxis();
    bottom->SetZoomMinMax(5, 5.0004);
    ExpectRange(bottom, 5, 5.001);
    bottom->PanAxis(100, 90);
    bottom->PanAxis(120, 140);
    bottom->UndoZoom();
    ExpectRange(bottom, 0, 100);

    bottom->SetPanZoomEnabled(false);
    bottom->SetZoomMinMax(10, 20);
    bottom->PanAxis(100, 50);
    bottom->SetAxisToScrollStep(0, 5, false);
    ExpectRange(bottom, 0, 100);
    bottom->SetMinMax(1, 2);  // still works
    ExpectRange(bottom, 1, 2);

    bottom->SetPanZoomEnabled(true);
    bottom->SetMinMax(4, 4);
    bottom->SetZoomMinMax(1, 2);
    bottom->PanAxis(100, 50);
    ExpectRange(bottom, 4, 4);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    bottom->SetMinMax(0, 100);
    bottom->SetMinMax(0, inf);
    bottom->SetMinMax(nan, 1);
    bottom->SetZoomMinMax(-inf, 3);
    ExpectRange(bottom, 0, 100);
}

TEST_F(ChartTest, AutomaticRangesFollowTheSeries) {
    auto chart = MakeChart();
    CPlotAxis* left = chart->GetLeftAxis();
    CPlotLineSeries* hidden = chart->CreateLineSeries();
    left->SetAutomatic(true);
    ExpectRange(left, 0, 0);  // no points anywhere

    hidden->AddPoint(1, 100);
    hidden->SetVisible(false);
    CPlotLineSeries* shown = chart->CreateLineSeries();
    const double x[] = {1, 2}, y[] = {5, 10};
    shown->AddPoints(x, y, 2);
    left->RefreshAutoAxis();
    ExpectRange(left, 0, 10);  // the hidden first series leaves 0 inside

    // Screen-automatic: only the points in the bottom axis's range count.
    left->SetAutomaticMode(ScreenAutomatic);
    chart->GetBottomAxis()->SetMinMax(1.5, 3);
    chart->RefreshScreenAutoAxes();
    ExpectRange(left, 0, 10);
}

TEST_F(ChartTest, ScrollBarStepsTenthsOfTheShownRange) {
    auto chart = MakeChart();
    CPlotAxis* bottom = chart->GetBottomAxis();
    bottom->SetMinMax(0, 10);
    CPlotLineSeries* series = chart->CreateLineSeries();
    const double x[] = {0, 20}, y[] = {0, 1};
    series->AddPoints(x, y, 2);
    bottom->RefreshScrollBar();
    CPlotScrollBar* bar = bottom->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->GetRangeMin(), 0);
    EXPECT_EQ(bar->GetRangeMax(), 19);
    EXPECT_EQ(bar->pageStep(), 10);
    EXPECT_EQ(bar->GetScrollPos(), 0);

    bar->OnHScroll(SB_LINEUP, 0);
    ExpectRange(bottom, 0, 10);
    bar->OnHScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(bar->GetScrollPos(), 10);
    ExpectRange(bottom, 10, 20);
    bar->OnHScroll(SB_LINEDOWN, 0);  // already at hi - 9
    bar->OnHScroll(SB_ENDSCROLL, 0);
    EXPECT_EQ(bar->GetScrollPos(), 10);
    ExpectRange(bottom, 10, 20);
    bar->OnHScroll(SB_LINEUP, 0);
    ExpectRange(bottom, 9, 19);
    // The bar's own arrows and page clicks go the same way, through the chart.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    ExpectRange(bottom, 0, 10);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ExpectRange(bottom, 1, 11);
    EXPECT_EQ(bar->GetScrollPos(), 1);

    // A series far wider than the shown range: the steps stay bounded.
    const double far[] = {-1e300, 1e300}, any[] = {0, 0};
    series->AddPoints(far, any, 2);
    int steps = 0, current = 0;
    bottom->GetScrollbarSteps(steps, current);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 1 << 24);

    bottom->EnableScrollBar(true);
    EXPECT_TRUE(bar->isVisible());
    bar->OnMouseLeave();
    EXPECT_FALSE(bar->isVisible());
    Move(*chart, bar->geometry().center());
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(ChartTest, AxisLabelSizeIgnoresTheText) {
    auto chart = MakeChart();
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    CPlotAxisLabel* label = chart->GetBottomAxis()->GetLabel();
    EXPECT_EQ(label->GetSize(&painter), (plot::PlotSize{0, 0}));
    label->SetText(QStringLiteral("time"));
    EXPECT_EQ(label->GetSize(&painter), (plot::PlotSize{34, 20}));
    label->SetText(QStringLiteral("time time time time time"));
    EXPECT_EQ(label->GetSize(&painter), (plot::PlotSize{34, 20}));
    label->SetVisible(false);
    EXPECT_EQ(label->GetSize(&painter), (plot::PlotSize{0, 0}));
    CPlotAxisLabel* vertical = chart->GetLeftAxis()->GetLabel();
    vertical->SetText(QStringLiteral("V"));
    EXPECT_EQ(vertical->GetSize(&painter), (plot::PlotSize{20, 34}));
}

TEST_F(ChartTest, GridLinesStayInsideThePlottingRectangle) {
    auto chart = MakeChart();
    const QColor grid(10, 200, 30);
    chart->GetLeftAxis()->GetGrid()->SetColor(grid);
    const PlotRect p = chart->GetPlottingRect();
    const int t = chart->GetLeftAxis()->ValueToScreen(2);
    const QImage& image = *chart->GetMemoryDC();
    EXPECT_EQ(QColor(image.pixel(p.left + 5, t)), grid);
    EXPECT_EQ(QColor(image.pixel(p.right - 2, t)), grid);
    EXPECT_NE(QColor(image.pixel(p.right + 5, t)), grid);
    EXPECT_NE(QColor(image.pixel(p.left - 6, t)), grid);
    // A tick one pixel above the top is neither drawn nor labelled.
    EXPECT_TRUE(chart->GetLeftAxis()->IsLabelOnAxis(5));
    chart->GetLeftAxis()->SetMinMax(-5, 4.9);
    EXPECT_FALSE(chart->GetLeftAxis()->IsLabelOnAxis(5));
}
