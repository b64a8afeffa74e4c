// Plain geometry of the chart: value/screen mapping, ticks and labels of the
// linear axis, polyline reduction, curve control points, legend layout.

#include "chart/plot/geometry/axis_mapping.h"
#include "chart/plot/geometry/bezier.h"
#include "chart/plot/geometry/legend_layout.h"
#include "chart/plot/geometry/line_raster.h"
#include "chart/plot/geometry/polyline_reducer.h"
#include "chart/plot/geometry/standard_ticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace plot;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> Ticks(double min, double max, double increment, int length = 300) {
    std::vector<double> ticks;
    if (max == min) return {min};
    double v = FirstTick(min, increment);
    ticks.push_back(v);
    double next = 0;
    for (int n = 1; n < TickBound(length) && NextTick(v, increment, max, next); ++n) ticks.push_back(v = next);
    return ticks;
}

}  // namespace

TEST(AxisMapping, LinearMappingFloorsAndFollowsDirection) {
    struct Case {
        bool horizontal, inverted;
        double value;
        int screen;
    };
    // 0..10 over 100 pixels from 50 to 150 (horizontal), over 200 pixels
    // from 250 (bottom) to 50 (top) (vertical).
    const Case cases[] = {
        {true, false, 0, 50},     {true, false, 10, 150},   {true, false, 5, 100},  {true, false, 0.099, 50},
        {true, false, -0.01, 49}, {true, true, 0, 150},     {true, true, 2.5, 125}, {false, false, 0, 250},
        {false, false, 10, 50},   {false, false, 2.5, 200}, {false, true, 0, 50},   {false, true, 10, 250},
    };
    for (const Case& c : cases) {
        const AxisMapping m{0, 10, c.horizontal ? 50 : 250, c.horizontal ? 150 : 50, c.horizontal, c.inverted};
        EXPECT_EQ(m.ValueToScreen(c.value), c.screen) << c.horizontal << c.inverted << " " << c.value;
        EXPECT_NEAR(m.ScreenToValue(m.ValueToScreen(5)), 5, 1e-9);
    }
}

TEST(AxisMapping, EqualLimitsEmptyAxesAndFarValues) {
    AxisMapping m{3, 3, 10, 110, true, false};
    EXPECT_EQ(m.ValueToScreen(-100), 60);  // the middle, whatever the value
    EXPECT_EQ(m.ScreenToValue(0), 3);
    AxisMapping v{3, 3, 210, 10, false, false};
    EXPECT_EQ(v.ValueToScreen(7), 110);

    AxisMapping empty{0, 10, 40, 40, true, false};
    EXPECT_EQ(empty.ScreenToValue(40), 0);  // no length: the minimum, no division by zero
    EXPECT_EQ(empty.ValueToScreen(5), 40);

    AxisMapping far{0, 1, 0, 1000, true, false};
    EXPECT_EQ(far.ValueToScreen(1e300), static_cast<int>(kScreenLimit));
    EXPECT_EQ(far.ValueToScreen(-1e300), -static_cast<int>(kScreenLimit));
    EXPECT_EQ(far.ValueToScreen(kInf), static_cast<int>(kScreenLimit));
    EXPECT_EQ(far.ValueToScreen(kNaN), 0);
    EXPECT_EQ(ScreenFromDouble(kNaN), 0);
}

TEST(StandardTicks, AutomaticIncrement) {
    struct Case {
        double min, max;
        int start, end;
        bool horizontal;
        double increment;
        unsigned decimals;
    };
    const Case cases[] = {
        {0, 100, 0, 300, true, 10, 0},          {-5, 5, 200, 0, false, 1, 0},
        {0, 3, 0, 300, true, 0.5, 1},           {0, 7, 0, 300, true, 1, 0},
        {0, 0.07, 0, 300, true, 0.01, 2},       {0, 2e9, 0, 300, true, 2e8, 0},
        {-1e-9, 2e-9, 0, 300, true, 5e-10, 10}, {100, 101, 0, 1000, true, 0.05, 2},
    };
    for (const Case& c : cases) {
        double increment = -1;
        unsigned decimals = 99;
        ASSERT_TRUE(AutomaticTickIncrement(c.min, c.max, c.start, c.end, c.horizontal, increment, decimals));
        EXPECT_DOUBLE_EQ(increment, c.increment) << c.min << ".." << c.max;
        EXPECT_EQ(decimals, c.decimals) << c.min << ".." << c.max;
    }
    double increment = 0.25;
    unsigned decimals = 2;
    EXPECT_TRUE(AutomaticTickIncrement(4, 4, 0, 300, true, increment, decimals));
    EXPECT_EQ(increment, 0);
    // Shorter than one tick spacing, a range that is not finite or inverted:
    // the increment stays.
    increment = 0.25;
    EXPECT_FALSE(AutomaticTickIncrement(0, 100, 0, 29, true, increment, decimals));
    EXPECT_FALSE(AutomaticTickIncrement(-1e308, 1e308, 0, 300, true, increment, decimals));
    EXPECT_FALSE(AutomaticTickIncrement(10, 0, 0, 300, true, increment, decimals));
    EXPECT_EQ(increment, 0.25);
    EXPECT_EQ(decimals, 2u);
}

TEST(StandardTicks, FirstTickAndSequence) {
    EXPECT_EQ(FirstTick(0.5, 1), 1);
    EXPECT_EQ(FirstTick(-2.5, 1), -2);
    EXPECT_EQ(FirstTick(-3, 1), -3);
    EXPECT_EQ(FirstTick(0, 1), 0);
    EXPECT_EQ(FirstTick(7.5, 0), 7.5);
    EXPECT_FALSE(std::signbit(FirstTick(-0.5, 1)));  // 0, not -0
    // Quotients far beyond an int.
    EXPECT_EQ(FirstTick(1e12 + 0.5, 1), 1e12 + 1);
    EXPECT_NEAR(FirstTick(-5e15, 1e-3), -5e15, 1);

    EXPECT_EQ(Ticks(-5, 5, 1), (std::vector<double>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Ticks(-5, 5, 1, 5).size(), 11u);  // a fixed increment ignores the length
    EXPECT_EQ(Ticks(0, 100, 10).size(), 11u);
    EXPECT_EQ(Ticks(2, 2, 1), std::vector<double>{2});
}

TEST(StandardTicks, DegenerateIncrementsGiveOneTickAndEveryLoopEnds) {
    for (double increment : {0.0, -1.0, kNaN, kInf}) {
        const std::vector<double> ticks = Ticks(0, 10, increment);
        ASSERT_EQ(ticks.size(), 1u) << increment;
        EXPECT_EQ(ticks[0], 0);
    }
    // An increment below the resolution of the values: the next tick does not
    // grow, so the sequence stops instead of running for ever.
    EXPECT_EQ(Ticks(1e17, 1e17 + 1000, 1).size(), 1u);
    EXPECT_NEAR(FirstTick(1e17 + 64, 1e-3), 1e17 + 64, 1e3);
    // A step that does grow but gives far more ticks than the axis can show.
    EXPECT_EQ(Ticks(0, 1e9, 1, 100).size(), std::size_t(TickBound(100)));
}

TEST(StandardTicks, LabelsAndDecimals) {
    EXPECT_EQ(TickLabel(0, 0), "0");
    EXPECT_EQ(TickLabel(-5, 0), "-5");
    EXPECT_EQ(TickLabel(2.5, 1), "2.5");
    EXPECT_EQ(TickLabel(3, 2), "3.00");
    EXPECT_EQ(TickLabel(1234567, 0), "1234567");
    EXPECT_EQ(TickLabel(0.30000000000000004, 1), "0.3");
    EXPECT_EQ(TickLabel(1e300, 0).size(), 301u);
    EXPECT_EQ(TickLabel(1, 500), "1." + std::string(kMaxTickDecimals, '0'));

    EXPECT_EQ(DecimalsForIncrement(1), 0u);
    EXPECT_EQ(DecimalsForIncrement(0.5), 1u);
    EXPECT_EQ(DecimalsForIncrement(0.1), 1u);
    EXPECT_EQ(DecimalsForIncrement(0.01), 2u);
    EXPECT_EQ(DecimalsForIncrement(50), 0u);
    EXPECT_EQ(DecimalsForIncrement(1e-300), kMaxTickDecimals);
    EXPECT_EQ(DecimalsForIncrement(0), 0u);
    EXPECT_EQ(DecimalsForIncrement(kNaN), 0u);
}

TEST(PolylineReducer, MergesPixelsAndReducesColumns) {
    PolylineReducer merge(false);
    for (PlotPoint p : {PlotPoint{0, 0}, {0, 0}, {1, 5}, {1, 5}, {1, 2}}) merge.Add(p);
    EXPECT_EQ(merge.Finish(), (std::vector<PlotPoint>{{0, 0}, {1, 5}, {1, 2}}));

    PolylineReducer reduce(true);
    // Column 3: first 10, highest 20 (index 2), lowest 1 (index 4), last 7.
    for (PlotPoint p : {PlotPoint{2, 0}, {3, 10}, {3, 12}, {3, 20}, {3, 5}, {3, 1}, {3, 7}, {4, 4}}) reduce.Add(p);
    EXPECT_EQ(reduce.Finish(), (std::vector<PlotPoint>{{2, 0}, {3, 10}, {3, 20}, {3, 1}, {3, 7}, {4, 4}}));

    reduce.Clear();
    for (PlotPoint p : {PlotPoint{5, 5}, {5, 5}, {5, 9}}) reduce.Add(p);
    EXPECT_EQ(reduce.Finish(), (std::vector<PlotPoint>{{5, 5}, {5, 9}}));

    // Twenty points a column over a thousand columns: at most four vertices each.
    reduce.Clear();
    for (int i = 0; i < 20000; ++i) reduce.Add({i / 20, (i * 7919) % 500});
    EXPECT_LE(reduce.Finish().size(), 4000u);
    EXPECT_GE(reduce.Finish().size(), 1000u);
}

TEST(Bezier, ControlPointsOfTheExampleKnots) {
    const BezierControls c = ComputeBezierControls({0, 1, 2}, {0, 2, 0});
    ASSERT_EQ(c.firstX.size(), 2u);
    EXPECT_NEAR(c.firstX[0], 1.0 / 3, 1e-12);
    EXPECT_NEAR(c.firstY[0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(c.firstX[1], 4.0 / 3, 1e-12);
    EXPECT_NEAR(c.firstY[1], 8.0 / 3, 1e-12);
    EXPECT_NEAR(c.secondX[0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(c.secondY[0], 4.0 / 3, 1e-12);
    EXPECT_NEAR(c.secondX[1], 5.0 / 3, 1e-12);
    EXPECT_NEAR(c.secondY[1], 4.0 / 3, 1e-12);

    const BezierControls line = ComputeBezierControls({0, 1, 2, 3}, {0, 1, 2, 3});
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(line.firstX[j], j + 1.0 / 3, 1e-12);
        EXPECT_NEAR(line.secondY[j], j + 2.0 / 3, 1e-12);
    }
    EXPECT_TRUE(ComputeBezierControls({1}, {1}).firstX.empty());
    EXPECT_TRUE(SolveControlPoints({}).empty());
}

TEST(LegendLayout, BoxSizesPositionsAndClipping) {
    const std::vector<PlotSize> names{{40, 13}, {60, 20}};
    const PlotRect chart{3, 3, 497, 297};
    LegendPlacement vertical;
    vertical.docked = false;
    PlotRect box = LegendBox(names, vertical, chart);
    EXPECT_EQ(box.Width(), 88);
    EXPECT_EQ(box.Height(), 46);
    EXPECT_EQ(box.top, chart.top + 3);
    EXPECT_EQ(box.right, chart.right - 6);
    PlotRect r = chart;
    ClipChartAreaByLegend(box, vertical, r);
    EXPECT_EQ(r, chart);  // floating: takes no room

    LegendPlacement horizontal = vertical;
    horizontal.horizontal = true;
    box = LegendBox(names, horizontal, chart);
    EXPECT_EQ(box.Width(), 154);
    EXPECT_EQ(box.Height(), 28);

    LegendPlacement right;  // docked right
    box = LegendBox(names, right, chart);
    EXPECT_EQ(box.left, chart.right - 94);
    EXPECT_EQ(box.top, (297 - 3) / 2 - 48 / 2);
    r = chart;
    ClipChartAreaByLegend(box, right, r);
    EXPECT_EQ(r.right, box.left + 2);

    LegendPlacement bottom;
    bottom.dockSide = kDockBottom;
    box = LegendBox(names, bottom, chart);
    r = chart;
    ClipChartAreaByLegend(box, bottom, r);
    EXPECT_EQ(r.bottom, box.top - 2);

    LegendPlacement odd;
    odd.dockSide = 5;
    EXPECT_TRUE(LegendBox(names, odd, chart).IsEmpty());
    EXPECT_TRUE(LegendBox({}, right, chart).IsEmpty());
}

namespace {

struct Canvas {
    static constexpr int kSize = 12;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kSize * kSize, 0);
    PixelBuffer Buffer() { return {pixels.data(), kSize, kSize, kSize}; }
    int Count() const { return int(std::count(pixels.begin(), pixels.end(), 1u)); }
    bool At(int x, int y) const { return pixels[std::size_t(y * kSize + x)] == 1; }
};

}  // namespace

TEST(LineRaster, LeavesOutTheEndPixelAndClips) {
    const PlotRect all{0, 0, Canvas::kSize, Canvas::kSize};
    Canvas c;
    RasterLine(c.Buffer(), all, {1, 1}, {8, 1}, 1);
    EXPECT_EQ(c.Count(), 7);
    EXPECT_TRUE(c.At(1, 1));
    EXPECT_FALSE(c.At(8, 1));
    Canvas up;
    RasterLine(up.Buffer(), all, {3, 9}, {3, 2}, 1);
    EXPECT_TRUE(up.At(3, 9));
    EXPECT_FALSE(up.At(3, 2));
    EXPECT_EQ(up.Count(), 7);
    Canvas dot;
    RasterLine(dot.Buffer(), all, {4, 4}, {4, 4}, 1);
    EXPECT_EQ(dot.Count(), 0);

    // Clipping keeps exactly the pixels of the whole line inside the rectangle,
    // also for lines from far away.
    const PlotRect clip{2, 3, 9, 10};
    const PlotPoint ends[][2] = {{{-40, -7}, {30, 20}},
                                 {{11, 0}, {0, 11}},
                                 {{5, -1000000}, {6, 1000000}},
                                 {{-268435456, 5}, {268435456, 6}},
                                 {{0, 11}, {11, 3}}};
    for (const auto& e : ends) {
        Canvas whole, clipped;
        RasterLine(whole.Buffer(), all, e[0], e[1], 1);
        RasterLine(clipped.Buffer(), clip, e[0], e[1], 1);
        for (int y = 0; y < Canvas::kSize; ++y)
            for (int x = 0; x < Canvas::kSize; ++x)
                EXPECT_EQ(clipped.At(x, y), whole.At(x, y) && clip.Contains({x, y})) << x << "," << y;
    }
}
