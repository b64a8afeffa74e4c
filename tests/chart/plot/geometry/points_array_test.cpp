// The points array of the series: ordered insertion, growth, the visible
// index range and the extremes.

#include "chart/plot/geometry/points_array.h"
#include "chart/plot/series/plot_xy_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

SPlotXYPoint Tagged(double x, int tag) {
    SPlotXYPoint p(x, -x);
    p.Tag = tag;
    return p;
}

// Points at X = 0, 1, ..., 9.
void FillTen(CPlotPointsArray<SPlotXYPoint>& a) {
    for (int i = 0; i < 10; ++i) a.AddPoint(SPlotXYPoint(i, i * i));
}

}  // namespace

TEST(PointsArray, OrderedInsertionKeepsArrivalOrderAmongEqualKeys) {
    CPlotPointsArray<SPlotXYPoint> a(1000);
    a.AddPoint(Tagged(5, 1));
    a.AddPoint(Tagged(3, 2));
    a.AddPoint(Tagged(3, 3));
    a.AddPoint(Tagged(7, 4));
    a.AddPoint(Tagged(3, 5));
    ASSERT_EQ(a.GetPointsCount(), 5u);
    const int tags[] = {2, 3, 5, 1, 4};
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(a[i].Tag, tags[i]) << i;
    double min, max;
    ASSERT_TRUE(a.GetXMinMax(min, max));
    EXPECT_EQ(min, 3);
    EXPECT_EQ(max, 7);
    ASSERT_TRUE(a.GetYMinMax(min, max));
    EXPECT_EQ(min, -7);
    EXPECT_EQ(max, -3);

    CPlotPointsArray<SPlotXYPoint> byY(10);
    byY.SetOrdering(poYOrdering);
    for (double y : {4.0, 1.0, 3.0}) byY.AddPoint(SPlotXYPoint(0, y));
    EXPECT_EQ(byY[0].Y, 1);
    EXPECT_EQ(byY[2].Y, 4);

    CPlotPointsArray<SPlotXYPoint> none(10);
    none.SetOrdering(poNoOrdering);
    for (double x : {4.0, 1.0, 3.0}) none.AddPoint(SPlotXYPoint(x, 0));
    EXPECT_EQ(none[0].X, 4);
    EXPECT_EQ(none[2].X, 3);
}

TEST(PointsArray, GrowthAndReplacement) {
    CPlotPointsArray<SPlotXYPoint> a(1000);
    for (int i = 0; i < 1000; ++i) a.AddPoint(SPlotXYPoint(i, 0));
    EXPECT_EQ(a.GetCapacity(), 1000u);
    a.AddPoint(SPlotXYPoint(1000, 0));
    EXPECT_EQ(a.GetCapacity(), 2000u);
    for (int i = 0; i < 1000; ++i) a.AddPoint(SPlotXYPoint(2000 + i, 0));
    EXPECT_EQ(a.GetCapacity(), 4000u);  // doubles, so many single points cost little

    CPlotPointsArray<SPlotXYPoint> b(1000);
    std::vector<SPlotXYPoint> many(2500);
    for (int i = 0; i < 2500; ++i) many[i] = SPlotXYPoint(i, 0);
    b.AddPoints(many.data(), 2500);
    EXPECT_EQ(b.GetCapacity(), 2500u);  // one growth to the exact size

    b.Clear();
    EXPECT_EQ(b.GetPointsCount(), 0u);
    EXPECT_EQ(b.GetCapacity(), 1000u);
    EXPECT_EQ(b.GetOrdering(), poXOrdering);
    double min, max;
    EXPECT_FALSE(b.GetXMinMax(min, max));

    // SetPoints keeps the given order, also when it is not ascending.
    const SPlotXYPoint unordered[] = {SPlotXYPoint(3, 1), SPlotXYPoint(1, 2), SPlotXYPoint(2, 3)};
    b.SetPoints(unordered, 3);
    EXPECT_EQ(b[0].X, 3);
    EXPECT_EQ(b[1].X, 1);
    ASSERT_TRUE(b.GetXMinMax(min, max));
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 3);
    b.ReorderPoints();
    EXPECT_EQ(b[0].X, 1);
}

TEST(PointsArray, VisibleRangeFollowsTheBinarySearch) {
    CPlotPointsArray<SPlotXYPoint> a(1000);
    FillTen(a);
    struct Case {
        double min, max;
        unsigned first, last;
    };
    const Case cases[] = {
        {3.5, 7.5, 3, 7}, {4, 8, 5, 9}, {4.5, 12, 5, 9}, {0, 8, 0, 9}, {-1, 7.5, 0, 8}, {10, 12, 9, 9}, {3.5, -5, 3, 3},
    };
    for (const Case& c : cases) {
        unsigned first = 99, last = 99;
        ASSERT_TRUE(a.GetVisiblePoints(c.min, c.max, first, last));
        EXPECT_EQ(first, c.first) << c.min;
        EXPECT_EQ(last, c.last) << c.max;
    }
    CPlotPointsArray<SPlotXYPoint> empty(10);
    unsigned first, last;
    EXPECT_FALSE(empty.GetVisiblePoints(0, 1, first, last));
}

TEST(PointsArray, NotANumberKeysNeitherCrashNorLosePoints) {
    CPlotPointsArray<SPlotXYPoint> a(4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {3.0, nan, 1.0, nan, 2.0, 0.5}) a.AddPoint(SPlotXYPoint(x, 0));
    EXPECT_EQ(a.GetPointsCount(), 6u);
    a.ReorderPoints();
    EXPECT_EQ(a[0].X, 0.5);
    EXPECT_TRUE(std::isnan(a[5].X));
    unsigned first, last;
    EXPECT_TRUE(a.GetVisiblePoints(nan, nan, first, last));
    EXPECT_LE(last, 5u);
}
