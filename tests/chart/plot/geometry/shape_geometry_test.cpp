// Pixel geometry of the point, surface, bar, candlestick and Gantt series:
// shapes, legend symbols, bar placement in groups and the surface hit test.

#include "chart/plot/geometry/bar_layout.h"
#include "chart/plot/geometry/series_shapes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plot;

TEST(SeriesShapes, PointsAndTheirLegendSymbols) {
    EXPECT_EQ(PointRect({100, 50}, 5, 5), (PlotRect{98, 48, 102, 52}));
    EXPECT_EQ(PointRect({100, 50}, 6, 3), (PlotRect{97, 49, 103, 51}));
    const auto t = TriangleOf(PointRect({100, 50}, 5, 5));
    EXPECT_EQ(t[0], (PlotPoint{98, 52}));
    EXPECT_EQ(t[1], (PlotPoint{102, 52}));
    EXPECT_EQ(t[2], (PlotPoint{100, 48}));
    // A symbol smaller than the icon is centred in it; a larger one fills it.
    EXPECT_EQ(PointLegendRect({10, 20, 40, 36}, 5, 5), (PlotRect{23, 26, 28, 31}));
    EXPECT_EQ(PointLegendRect({10, 20, 40, 36}, 5, 16), (PlotRect{10, 20, 40, 36}));
}

TEST(SeriesShapes, CandlesAndGanttBars) {
    struct Case {
        int width, open, close;
        PlotRect body;
    };
    for (const Case c : {Case{7, 40, 60, {97, 40, 104, 61}}, Case{6, 60, 40, {97, 40, 104, 61}},
                         Case{7, 50, 50, {97, 50, 104, 51}}, Case{1, 10, 20, {100, 10, 101, 21}}})
        EXPECT_EQ(CandleBody(100, c.open, c.close, c.width), c.body) << c.width;
    EXPECT_EQ(CandleHitBox(100, 80, 20, 7), (PlotRect{97, 20, 104, 81}));
    EXPECT_EQ(CandleLegendBody({0, 0, 30, 16}, 7), (PlotRect{11, 4, 20, 13}));
    EXPECT_EQ(GanttBarRect(20, 50, 100, 10), (PlotRect{20, 90, 50, 110}));
    EXPECT_EQ(GanttBarRect(50, 20, 100, 10), GanttBarRect(20, 50, 100, 10));
    EXPECT_EQ(NormalisedRect(5, 9, 1, 2), (PlotRect{1, 2, 5, 9}));
}

TEST(BarLayout, GroupsShareTheWidthAroundThePoint) {
    struct Case {
        std::vector<BarSlot> bars;
        std::vector<int> offsets;
    };
    const BarSlot plain{0, false, 20}, stacked{0, true, 20};
    for (const Case& c : std::vector<Case>{
             {{plain}, {-10}},
             {{plain, plain}, {-20, 0}},
             {{plain, plain, plain}, {-30, -10, 10}},
             // Stacked bars share the first slot, the plain ones follow.
             {{stacked, plain, stacked}, {-20, 0, -20}},
             {{plain, {0, true, 30}, stacked}, {5, -25, -25}},
             // Other groups do not count.
             {{plain, {1, false, 20}, plain}, {-20, -10, 0}},
             {{{0, false, 10}, {0, false, 30}}, {-20, -10}},
         }) {
        for (std::size_t i = 0; i < c.bars.size(); ++i)
            EXPECT_EQ(BarOffset(c.bars, i, 0), c.offsets[i]) << "case of " << c.bars.size() << ", bar " << i;
    }
    // With a gap between slots.
    EXPECT_EQ(BarOffset({plain, plain}, 0, 4), -22);
    EXPECT_EQ(BarOffset({plain, plain}, 1, 4), 2);
}

TEST(SeriesShapes, SurfaceHitTestSidesAndLargeCoordinates) {
    struct Case {
        PlotPoint s1, s2, p;
        bool horizontal;
        int base;
        bool inside;
    };
    for (const Case c : {
             // Horizontal surface down to a bottom axis: below the line.
             Case{{0, 100}, {100, 0}, {50, 80}, true, 100, true},
             Case{{0, 100}, {100, 0}, {50, 20}, true, 100, false},
             // Up to a top axis: above it.
             Case{{0, 100}, {100, 0}, {50, 20}, true, 0, true},
             Case{{0, 100}, {100, 0}, {50, 80}, true, 0, false},
             // Outside the segment's span.
             Case{{0, 100}, {100, 0}, {150, 99}, true, 100, false},
             // Vertical surfaces: left of the line to a left axis, right of it to a right axis.
             Case{{100, 100}, {0, 0}, {20, 50}, false, 0, true},
             Case{{100, 100}, {0, 0}, {80, 50}, false, 0, false},
             Case{{100, 100}, {0, 0}, {80, 50}, false, 100, true},
             // A vertical segment has no slope: no hit.
             Case{{10, 0}, {10, 100}, {10, 50}, true, 100, false},
             // Products beyond 32 bits: the line through these is y = -2x + 100000.
             Case{{-100000, 300000}, {200000, -300000}, {0, 100001}, true, 100, true},
             Case{{-100000, 300000}, {200000, -300000}, {0, 99999}, true, 100, false},
         })
        EXPECT_EQ(SurfaceSegmentHit(c.s1, c.s2, c.p, c.horizontal, c.base), c.inside)
            << c.p.x << "," << c.p.y << " base " << c.base;
}
