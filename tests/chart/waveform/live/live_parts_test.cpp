// The live monitor's plain parts: the datagram reader, the sample store,
// the spans of the moving window and one pass of the control thread.

#include "chart/waveform/live/live_control.h"
#include "chart/waveform/live/live_sample_store.h"
#include "chart/waveform/live/live_telegram.h"
#include "chart/waveform/live/live_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace live;
using Code = waveform::ChartRequestCode;

namespace {

// A datagram of eight rows; value(row, i) fills it.
std::vector<std::uint8_t> Datagram(std::uint32_t (*value)(int row, int i), std::size_t size = kTelegramBytes) {
    std::vector<std::uint8_t> d(size);
    for (std::size_t k = 0; k + 4 <= size && k < kTelegramBytes; k += 4) {
        const std::uint32_t v = value(int(k / 80), int(k % 80 / 4));
        for (int b = 0; b < 4; ++b) d[k + std::size_t(b)] = std::uint8_t(v >> (8 * b));
    }
    return d;
}

std::uint32_t RowTimesHundredPlusIndex(int row, int i) { return std::uint32_t(row * 100 + i); }
std::uint32_t Negative(int row, int i) { return row == 0 ? 77777u : std::uint32_t(-(row * 1000 + i)); }

}  // namespace

TEST(LiveTelegram, OnlyExactlyTheTelegramsSizeIsRead) {
    const auto good = Datagram(RowTimesHundredPlusIndex);
    const auto t = ReadLiveTelegram(good.data(), good.size());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->traces[0][0], 100);   // row 1 is the first trace
    EXPECT_EQ(t->traces[5][19], 619);  // row 6 the last; row 7 is not used
    // Traces are signed.
    const auto negative = Datagram(Negative);
    EXPECT_EQ(ReadLiveTelegram(negative.data(), negative.size())->traces[2][4], -3004);
    for (std::size_t size : {0u, 1u, 639u, 641u, 1280u, 2559u}) {
        const auto d = Datagram(RowTimesHundredPlusIndex, size);
        EXPECT_FALSE(ReadLiveTelegram(d.data(), d.size())) << size;
    }
    EXPECT_FALSE(ReadLiveTelegram(nullptr, kTelegramBytes));
}

TEST(LiveSampleStore, SamplesRunOnUntilTheStoreIsFull) {
    LiveSampleStore store(60);
    const auto t = ReadLiveTelegram(Datagram(Negative).data(), kTelegramBytes);
    ASSERT_TRUE(t);
    EXPECT_TRUE(store.Append(*t));
    EXPECT_TRUE(store.Append(*t));
    EXPECT_EQ(store.WriteIndex(), 40u);
    EXPECT_FALSE(store.IsFull());
    // Sample numbers run on whatever the device sends in row 0.
    for (unsigned i = 0; i < 40; ++i) EXPECT_EQ(store.X()[i], double(i));
    EXPECT_EQ(store.Trace(0)[21], -1001);
    EXPECT_EQ(store.Trace(5)[39], -6019);
    EXPECT_TRUE(store.Append(*t));
    EXPECT_TRUE(store.IsFull());
    EXPECT_FALSE(store.Append(*t));
    EXPECT_EQ(store.WriteIndex(), 60u);
    EXPECT_EQ(store.DatagramCount(), 3u);
    // The full size: 1,200,000 samples.
    EXPECT_EQ(LiveSampleStore::kCapacity, 1200000u);
}

TEST(LiveView, WindowsAndSpans) {
    EXPECT_EQ(WindowForTimeScale(10), 20000);  // 100ms/格
    EXPECT_EQ(WindowForTimeScale(0), 10);      // 50us /格
    EXPECT_EQ(WindowForTimeScale(99), 20000);
    struct Case {
        unsigned stored, window;
        bool following;
        double axisMax;
        LiveSpan span;
    };
    for (const Case c : {
             Case{500, 1000, true, 0, {0, 500}},           // below the window: everything
             Case{5000, 1000, true, 0, {4000, 1000}},      // the newest window
             Case{5000, 1000, false, 9000, {4000, 1000}},  // axis beyond the newest sample
             Case{5000, 1000, false, 2500.7, {1500, 1000}},
             Case{5000, 1000, false, 600, {0, 600}},
             Case{5000, 1000, false, 0, {0, 0}},
             Case{5000, 1000, false, -20, {0, 0}},
         })
        EXPECT_EQ(MonitoringSpan(c.stored, c.window, c.following, c.axisMax), c.span) << c.stored << " " << c.axisMax;
}

TEST(LiveControl, OnePassTurnsChangesIntoARequest) {
    std::atomic<int> wheel{0}, seen{0};
    std::atomic<bool> leftUp{false}, rightUp{false}, rightDown{false}, leftDown{false};
    std::vector<bool> switched;
    LiveControl control({&wheel, &seen, &leftUp, &rightUp, &rightDown, &leftDown},
                        [&](bool on) { switched.push_back(on); });
    control.Poll();
    EXPECT_EQ(control.TakeRequest().code, Code::kNone);

    // Trace rows: one change gives its request with the looked-up value.
    std::array<TraceIndices, kTraceRows> rows{};
    control.SetTraceRows(rows, true);
    rows[2].yScale = 4;
    control.SetTraceRows(rows);
    control.Poll();
    LiveRequest r = control.TakeRequest();
    EXPECT_EQ(r.code, Code::kYScale);
    EXPECT_EQ(r.row, 2);
    EXPECT_EQ(r.amount, 10);
    EXPECT_EQ(control.AppliedSettings()[2].yScale, 10);
    EXPECT_EQ(control.TakeRequest().code, Code::kNone);
    // Several in one pass: the last found is the request, all are applied.
    rows[0].yOffset = 18;
    rows[1].show = 1;
    control.SetTraceRows(rows);
    control.Poll();
    r = control.TakeRequest();
    EXPECT_EQ(r.code, Code::kShowOrHide);
    EXPECT_EQ(r.row, 1);
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(control.AppliedSettings()[0].yOffset, -4.5);
    EXPECT_FALSE(control.AppliedSettings()[1].shown());
    // Rows beyond those in use are not looked at; indices out of the tables
    // keep neutral values.
    control.SetRowsInUse(2);
    rows[3].yScale = 7;
    rows[0].yScale = -1;
    control.SetTraceRows(rows);
    control.Poll();
    EXPECT_EQ(control.TakeRequest().code, Code::kYScale);
    EXPECT_EQ(control.AppliedSettings()[0].yScale, 1);
    EXPECT_EQ(control.AppliedSettings()[3].yScale, 1);

    // The wheel: three notches are one step up.
    wheel = 3;
    control.Poll();
    r = control.TakeRequest();
    EXPECT_EQ(r.code, Code::kWheel);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(seen.load(), 3);
    wheel = 1;
    control.Poll();
    EXPECT_EQ(control.TakeRequest().direction, -1);

    // Mouse flags are consumed; a right press follows, a left press stops following.
    rightDown = true;
    control.Poll();
    EXPECT_EQ(control.TakeRequest().code, Code::kFollowSwitched);
    EXPECT_TRUE(control.IsFollowing());
    EXPECT_FALSE(rightDown.load());
    leftDown = true;
    leftUp = true;
    control.Poll();
    EXPECT_EQ(control.TakeRequest().code, Code::kFollowSwitched);
    EXPECT_FALSE(control.IsFollowing());
    EXPECT_FALSE(leftUp.load());
    rightUp = true;
    control.Poll();
    EXPECT_EQ(control.TakeRequest().code, Code::kRightButtonUp);

    // The monitor button: start switches receiving and following on.
    control.RequestStart();
    control.Poll();
    EXPECT_TRUE(control.IsReceiving());
    EXPECT_TRUE(control.IsFollowing());
    control.RequestStop();
    control.Poll();
    EXPECT_FALSE(control.IsReceiving());
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
}
