// The keyboard's cursor steps and the chart told in words, without a display.

#include "chart/plot/geometry/chart_summary.h"
#include "chart/plot/geometry/cursor_keys.h"

#include <gtest/gtest.h>

namespace {

using plot::CursorKey;

struct KeyCase {
    int x;
    CursorKey key;
    bool large;
    int expected;
};

// A rectangle from column 50 up to 450: steps of 4 and 40 columns.
TEST(CursorKeys, StepsStayInsideThePlottingRectangle) {
    const KeyCase cases[] = {
        {200, CursorKey::Right, false, 204}, {200, CursorKey::Left, false, 196}, {200, CursorKey::Right, true, 240},
        {200, CursorKey::Left, true, 160},   {52, CursorKey::Left, false, 50},   {448, CursorKey::Right, true, 449},
        {200, CursorKey::Home, false, 50},   {200, CursorKey::End, true, 449},   {0, CursorKey::Right, false, 54},
        {900, CursorKey::Left, false, 445},  {449, CursorKey::Right, false, 449}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(plot::CursorColumnAfterKey(c.x, c.key, c.large, 50, 450), c.expected);
    }
}

TEST(CursorKeys, ANarrowOrEmptyRectangleStillMovesOrKeepsTheCursor) {
    EXPECT_EQ(plot::CursorColumnAfterKey(10, CursorKey::Right, false, 10, 20), 11);
    EXPECT_EQ(plot::CursorColumnAfterKey(10, CursorKey::Right, true, 10, 20), 11);
    EXPECT_EQ(plot::CursorColumnAfterKey(7, CursorKey::End, false, 30, 30), 7);
}

TEST(ChartSummary, NamesEachTraceOnceWithTimeAndValueRanges) {
    plot::ChartSummary summary;
    summary.trace_names = {"Speed", "", "Position", "Speed"};
    EXPECT_EQ(plot::DescribeChart(summary, Language::English), "Traces: Speed, Position. No data.");
    summary.time = plot::ValueRange{0, 5000};
    summary.values = plot::ValueRange{-1.5, 20};
    EXPECT_EQ(plot::DescribeChart(summary, Language::English),
              "Traces: Speed, Position. Time 0 to 5000, values -1.5 to 20.");
    summary.trace_names = {"速度", "位置"};
    EXPECT_EQ(plot::DescribeChart(summary, Language::Chinese), "曲线：速度、位置。时间 0 至 5000，数值 -1.5 至 20。");
    EXPECT_EQ(plot::DescribeChart(plot::ChartSummary{}, Language::Chinese), "无曲线。无数据。");
}

TEST(ChartSummary, CursorReadOut) {
    EXPECT_EQ(plot::DescribeCursor(250.0, 3.25, Language::English), "Cursor at 250, value 3.25.");
    EXPECT_EQ(plot::DescribeCursor(1234567.0, std::nullopt, Language::Chinese), "光标位于 1.23457e+06。");
    EXPECT_EQ(plot::DescribeCursor(std::nullopt, 1.0, Language::English), "");
    EXPECT_EQ(plot::ValueText(-0.0), "0");
}

}  // namespace
