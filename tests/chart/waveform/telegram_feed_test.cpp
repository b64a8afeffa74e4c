// The telegram feed and the unpacking of a recording, over sequences of
// telegrams.

#include "chart/waveform/feed/sample_store.h"
#include "chart/waveform/feed/telegram_feed.h"
#include "tests/chart/waveform/telegram_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using waveform::FeedResult;
using waveform::TelegramFeed;
using waveform_test::SampleValue;
using waveform_test::SteppingClock;
using waveform_test::Telegram;

namespace {

struct Fixture {
    std::shared_ptr<SteppingClock> clock = std::make_shared<SteppingClock>();
    TelegramFeed feed{[c = clock] { return (*c)(); }};

    FeedResult Feed(std::uint32_t index, int result = 306) { return feed.Feed(Telegram(index).data(), result); }
};

// Feeds indices first, first + step, ... until the feed says Complete;
// returns how many telegrams that took (0 when it never completed).
int FeedUntilComplete(Fixture& f, std::uint32_t first, std::uint32_t step, int limit) {
    for (int i = 0; i < limit; ++i) {
        const FeedResult r = f.Feed(first + step * static_cast<std::uint32_t>(i));
        if (r == FeedResult::Complete) return i + 1;
        EXPECT_EQ(r, FeedResult::Kept) << "telegram " << i;
    }
    return 0;
}

void ExpectSamplesOfRun(const waveform::ChannelSampleStore& store, int count, std::uint32_t first_sample) {
    for (int n = 0; n < count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        ASSERT_EQ(store.X()[i], n) << n;
        for (int t = 0; t < waveform::kTraceCount; ++t) {
            ASSERT_EQ(store.Trace(t)[i], SampleValue(t, first_sample + static_cast<std::uint32_t>(n)))
                << "sample " << n << " trace " << t;
        }
    }
}

}  // namespace

TEST(TelegramFeed, RecordingsInOrderKeepNPlusTwoAndUnpackTheNewestN) {
    struct Case {
        int seconds;
        std::uint32_t first_index;
    };
    for (const Case c : {Case{1, 1000}, Case{20, 5}, Case{1, 0xFFFFFF00u}, Case{2, 0x7FFFFF00u}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s from " << c.first_index);
        Fixture f;
        const int n = c.seconds * 40;
        f.feed.Begin(n);
        ASSERT_EQ(FeedUntilComplete(f, c.first_index, 25, 2000), n + 2);

        auto store = std::make_unique<waveform::ChannelSampleStore>();
        ASSERT_EQ(waveform::UnpackRecording(f.feed.History(), n, *store), c.seconds * 1000);
        // The two oldest kept telegrams are not used.
        ExpectSamplesOfRun(*store, c.seconds * 1000, c.first_index + 50);
        EXPECT_EQ(store->X()[static_cast<std::size_t>(c.seconds * 1000)], 0.0);
    }
}

TEST(TelegramFeed, StepsOfTheRunningIndex) {
    struct Case {
        std::int32_t step;
        FeedResult result;
        int kept_after;
    };
    // From one kept telegram at index 1000.
    const Case cases[] = {
        {25, FeedResult::Kept, 2},      {49, FeedResult::Kept, 2},         {51, FeedResult::Kept, 2},
        {75, FeedResult::Kept, 2},      {50, FeedResult::SkippedFifty, 1}, {0, FeedResult::Unchanged, 1},
        {-25, FeedResult::WentBack, 1}, {-1000, FeedResult::WentBack, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Fixture f;
        f.feed.Begin(40);
        ASSERT_EQ(f.Feed(1000), FeedResult::Kept);
        EXPECT_EQ(f.Feed(static_cast<std::uint32_t>(1000 + c.step)), c.result);
        EXPECT_EQ(f.feed.History().KeptCount(), c.kept_after);
        EXPECT_EQ(f.feed.UnchangedCount(), c.step == 0 || c.step < 0 ? 1 : 0);
        if (c.step < 0) {
            EXPECT_EQ(f.feed.History().Slot(1), waveform::WaveformTelegram{});
        }
        if (c.step == 0) {
            EXPECT_EQ(f.feed.History().Slot(1), f.feed.History().Latest());
        }
    }
}

TEST(TelegramFeed, SkippedTelegramsMoveXAheadAndAFiftyStepIsDropped) {
    Fixture f;
    f.feed.Begin(2);
    // 100 is a step of 50 and is dropped; 125 and 200 are steps of 75.
    for (std::uint32_t index : {25u, 50u, 100u, 125u}) f.Feed(index);
    EXPECT_EQ(f.feed.History().KeptCount(), 3);
    EXPECT_EQ(f.Feed(200), FeedResult::Complete);
    auto store = std::make_unique<waveform::ChannelSampleStore>();
    ASSERT_EQ(waveform::UnpackRecording(f.feed.History(), 2, *store), 50);
    EXPECT_EQ(store->X()[0], 0);
    EXPECT_EQ(store->X()[24], 24);
    EXPECT_EQ(store->X()[25], 75);
    EXPECT_EQ(store->X()[49], 99);
    EXPECT_EQ(store->Trace(0)[0], SampleValue(0, 125));
    EXPECT_EQ(store->Trace(5)[25], SampleValue(5, 200));
}

TEST(TelegramFeed, SilentDeviceTimesOutAfterTheLimitOfConsecutiveReadsWithoutAStep) {
    struct Case {
        const char* name;
        std::uint32_t then;  // the index of every read after the first
    };
    // The step back to 0 counts as a read without a step, like the unchanged ones after it.
    for (const Case c : {Case{"unchanged", 100000}, Case{"back to 0 and silent", 0}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.feed.Begin(40);
        ASSERT_EQ(f.Feed(100000), FeedResult::Kept);
        for (int i = 1; i <= TelegramFeed::kUnchangedLimit; ++i) {
            ASSERT_NE(f.Feed(c.then), FeedResult::TimedOut) << i;
            ASSERT_EQ(f.feed.UnchangedCount(), i);
        }
        EXPECT_EQ(f.Feed(c.then), FeedResult::TimedOut);
        EXPECT_EQ(f.feed.UnchangedCount(), 0);
    }
}

TEST(TelegramFeed, AKeptTelegramRestartsTheCountSoAFastPollRecordsLongRecordings) {
    Fixture f;
    f.feed.Begin(800);
    // Three reads per device telegram: two of them see the same index.
    std::uint32_t index = 25;
    int completed_at = 0;
    for (int telegram = 0; telegram < 1000 && completed_at == 0; ++telegram, index += 25) {
        for (int read = 0; read < 3; ++read) {
            const FeedResult r = f.Feed(index);
            ASSERT_NE(r, FeedResult::TimedOut) << telegram;
            if (r == FeedResult::Complete) completed_at = telegram + 1;
        }
    }
    EXPECT_EQ(completed_at, 802);
}

TEST(TelegramFeed, AFailedReadOrASecondCallInTheSameMillisecondKeepsNothing) {
    Fixture f;
    f.feed.Begin(40);
    ASSERT_EQ(f.Feed(25), FeedResult::Kept);
    const waveform::WaveformTelegram before = f.feed.History().Latest();

    EXPECT_EQ(f.Feed(50 + 25, -1), FeedResult::ReadFailed);
    EXPECT_EQ(f.feed.History().Latest(), before);
    EXPECT_EQ(f.feed.History().KeptCount(), 1);

    f.clock->SetStep(std::chrono::microseconds(300));
    EXPECT_EQ(f.Feed(75), FeedResult::SameMillisecond);
    EXPECT_EQ(f.feed.History().Latest().RunningIndex(), 75u);
    EXPECT_EQ(f.feed.History().KeptCount(), 1);
    EXPECT_EQ(f.feed.UnchangedCount(), 0);
}

TEST(TelegramFeed, AfterARestartOfTheDeviceTheRecordingGoesOnWithTheNewIndices) {
    Fixture f;
    f.feed.Begin(2);
    f.Feed(900000);
    f.Feed(900025);
    EXPECT_EQ(f.Feed(0), FeedResult::WentBack);
    // Slot 1 is empty now: the next index counts as a step.
    EXPECT_EQ(f.Feed(25), FeedResult::Kept);
    EXPECT_EQ(f.Feed(50), FeedResult::Complete);
}

TEST(TelegramFeed, AnIndexPastTwoToTheThirtyFirstStartsARecordingAndFollowsAStepBack) {
    Fixture f;
    f.feed.Begin(1);
    EXPECT_EQ(f.Feed(0x90000000u), FeedResult::Kept);
    EXPECT_EQ(f.Feed(0x90000019u), FeedResult::Kept);
    EXPECT_EQ(f.Feed(0x90000032u), FeedResult::Complete);

    // Back from a small index to one past 2^31: the recording goes on.
    f.feed.Begin(1);
    EXPECT_EQ(f.Feed(100000), FeedResult::Kept);
    EXPECT_EQ(f.Feed(0xA0000000u), FeedResult::WentBack);
    EXPECT_EQ(f.Feed(0xA0000019u), FeedResult::Kept);
    // The zeroed slot still counts among the kept ones, with index 0.
    EXPECT_EQ(f.Feed(0xA0000032u), FeedResult::Kept);
    EXPECT_EQ(f.Feed(0xA000004Bu), FeedResult::Complete);
}

TEST(ChannelSampleStores, PublishSwapsTheSpareInAndReadersSeeWholeRecordings) {
    waveform::ChannelSampleStores stores;
    stores.Spare().arrays[1][0] = 42;
    stores.Publish(2, 1000);
    EXPECT_EQ(stores.SampleCount(2), 1000);
    EXPECT_EQ(stores.SampleCount(0), 0);
    stores.Read(2, [](const waveform::ChannelSampleStore& s, int count) {
        EXPECT_EQ(count, 1000);
        EXPECT_EQ(s.Trace(0)[0], 42);
    });
    // Out-of-range channels are refused quietly.
    stores.Publish(4, 10);
    EXPECT_EQ(stores.SampleCount(4), 0);
    EXPECT_EQ(stores.SampleCount(-1), 0);
}
