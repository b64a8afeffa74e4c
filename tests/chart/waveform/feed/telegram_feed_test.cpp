// The telegram feed and the unpacking of a recording, over sequences of
// telegrams.

#include "chart/waveform/feed/sample_store.h"
#include "chart/waveform/feed/telegram_feed.h"
#include "tests/chart/waveform/telegram_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace waveform {

// Names in failure messages.
void PrintTo(FeedResult r, std::ostream* os) {
    constexpr const char* kNames[] = {"ReadFailed", "SameMillisecond", "Kept",    "Complete",
                                      "Unchanged",  "WentBack",        "TimedOut"};
    *os << kNames[static_cast<int>(r)];
}

}  // namespace waveform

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
        {25, FeedResult::Kept, 2},      {49, FeedResult::Kept, 2},        {50, FeedResult::Kept, 2},
        {51, FeedResult::Kept, 2},      {75, FeedResult::Kept, 2},        {0, FeedResult::Unchanged, 1},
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
            // Not stored: slot 1 still holds the telegram kept before.
            EXPECT_EQ(f.feed.History().Slot(1).RunningIndex(), 1000u);
        }
        if (c.step == 0) {
            EXPECT_EQ(f.feed.History().Slot(1), f.feed.History().Latest());
        }
    }
}

// Sequences of running indices as devices send them, each with the indices
// of the telegrams the finished recording must hold, oldest first. Every
// sample stored is the device's sample at its own X (index - index of the
// oldest telegram used + s): a telegram whose index goes back is not stored,
// and skipped telegrams leave their gap in X.
TEST(TelegramFeed, SequencesWithStepsBackAndGapsStoreOnlyTheDevicesTelegramsAtTheirOwnX) {
    struct Case {
        const char* name;
        int telegrams;
        std::vector<std::uint32_t> sent;
        std::vector<std::uint32_t> recorded;
    };
    auto run = [](std::uint32_t first, int count) {
        std::vector<std::uint32_t> v;
        for (int i = 0; i < count; ++i) v.push_back(first + 25u * static_cast<std::uint32_t>(i));
        return v;
    };
    auto join = [](std::initializer_list<std::vector<std::uint32_t>> parts) {
        std::vector<std::uint32_t> v;
        for (const auto& part : parts) v.insert(v.end(), part.begin(), part.end());
        return v;
    };
    const Case cases[] = {
        // The previous telegram sent again, then the device goes on.
        {"previous telegram again", 4, {1000, 1025, 1050, 1025, 1075, 1100, 1125}, {1050, 1075, 1100, 1125}},
        // The index goes back 40 telegrams and runs up again: nothing is
        // stored until it passes the last kept index.
        {"back 40 telegrams", 6, join({run(1000, 4), run(1075 - 1000, 45)}), run(1050, 6)},
        // One telegram skipped: the next (a step of exactly 50) is kept.
        {"a step of exactly 50", 3, {1000, 1025, 1050, 1100, 1125}, {1050, 1100, 1125}},
        {"two steps of 50 in a row", 3, {1000, 1025, 1075, 1125, 1150}, {1075, 1125, 1150}},
        // Skipped telegrams on both sides of a step back.
        {"gap, back, gap", 4, {1000, 1050, 1100, 975, 1100, 1150, 1175, 1200}, {1100, 1150, 1175, 1200}},
        // Back by more than 2^31 (read as a step back) and on again.
        {"back past 2^31", 3, {100000, 100025, 100050, 0xA0000000u, 100075, 100100}, {100050, 100075, 100100}},
        // Steps forward that add up to more than 2^31 within one recording:
        // X goes on rising.
        {"steps adding up past 2^31",
         3,
         {1000, 1025, 1050, 0x60000000u + 1050, 0xC0000000u + 1050},
         {1050, 0x60000000u + 1050, 0xC0000000u + 1050}},
    };
    // Each case on its own: a failed assertion ends only its case.
    auto check = [](const Case& c) {
        Fixture f;
        f.feed.Begin(c.telegrams);
        const std::vector<std::uint32_t>& sent = c.sent;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const FeedResult r = f.Feed(sent[i]);
            ASSERT_EQ(r == FeedResult::Complete, i + 1 == sent.size()) << "telegram " << i << " index " << sent[i];
        }
        auto store = std::make_unique<waveform::ChannelSampleStore>();
        const int count = waveform::UnpackRecording(f.feed.History(), c.telegrams, *store);
        ASSERT_EQ(count, c.telegrams * 25);
        int n = 0;
        for (const std::uint32_t index : c.recorded) {
            for (std::uint32_t s = 0; s < 25; ++s, ++n) {
                const auto i = static_cast<std::size_t>(n);
                ASSERT_EQ(store->X()[i], static_cast<double>(index - c.recorded.front() + s)) << "sample " << n;
                for (int t = 0; t < waveform::kTraceCount; ++t) {
                    ASSERT_EQ(store->Trace(t)[i], SampleValue(t, index + s)) << "sample " << n << " trace " << t;
                }
            }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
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

TEST(TelegramFeed, AfterARestartOfTheDeviceNothingIsStoredUntilTheIndexPassesTheLastKeptOne) {
    Fixture f;
    f.feed.Begin(2);
    f.Feed(900000);
    f.Feed(900025);
    // The restarted device counts from 0 again: its telegrams lie behind
    // the recording, are not stored and count towards the time-out.
    for (std::uint32_t index = 0; index < 25u * 10; index += 25) {
        ASSERT_EQ(f.Feed(index), FeedResult::WentBack) << index;
    }
    EXPECT_EQ(f.feed.History().KeptCount(), 2);
    EXPECT_EQ(f.feed.UnchangedCount(), 10);
    EXPECT_EQ(f.feed.History().Slot(1).RunningIndex(), 900025u);
    EXPECT_EQ(f.Feed(900050), FeedResult::Kept);
    EXPECT_EQ(f.Feed(900075), FeedResult::Complete);
}

// The device's index goes back by some telegrams in the middle of a
// recording and runs on from there, one or more telegrams per read (or one
// per read, with every other read coming within the same millisecond as the
// one before, so the feed looks at every second telegram only). Whether the
// recording times out or goes on past its last kept telegram depends on how
// far the index went back, never on how fast the device's telegrams follow
// one another between the reads: one that went back the time-out's limit of
// telegrams or more times out before it passes the recording again.
TEST(TelegramFeed, AnIndexGoneBackTimesOutOrGoesOnByHowFarItWentBackWhateverThePaceOfTheDevice) {
    struct Case {
        int behind;  // telegrams behind the last kept one
        int pace;    // telegrams the device moves on from read to read
        bool every_other_read_in_the_same_millisecond;
        bool times_out;
    };
    const Case cases[] = {
        {1200, 1, false, true}, {1200, 2, false, true}, {1200, 5, false, true}, {1200, 1, true, true},
        {1000, 1, false, true}, {1000, 2, false, true}, {999, 1, false, false}, {999, 2, false, false},
        {40, 3, false, false},  {40, 1, true, false},
    };
    auto check = [](const Case& c) {
        Fixture f;
        f.feed.Begin(4);
        constexpr std::uint32_t kLastKept = 1000050;
        for (std::uint32_t index : {1000000u, 1000025u, kLastKept}) ASSERT_EQ(f.Feed(index), FeedResult::Kept);
        std::uint32_t index = kLastKept - 25u * static_cast<std::uint32_t>(c.behind);
        ASSERT_EQ(f.Feed(index), FeedResult::WentBack);
        FeedResult r = FeedResult::WentBack;
        // The device must move on `behind` + 1 telegrams to pass the last kept one.
        for (int read = 0; read < 5000 && (r == FeedResult::WentBack || r == FeedResult::Unchanged ||
                                           r == FeedResult::SameMillisecond);
             ++read) {
            const bool same_millisecond = c.every_other_read_in_the_same_millisecond && read % 2 == 0;
            f.clock->SetStep(same_millisecond ? std::chrono::microseconds(300) : std::chrono::milliseconds(25));
            index += 25u * static_cast<std::uint32_t>(c.pace);
            r = f.Feed(index);
            // Nothing behind or at the last kept telegram is stored.
            if (r != FeedResult::Kept) {
                ASSERT_EQ(f.feed.History().KeptCount(), 3) << "read " << read;
            }
        }
        if (c.times_out) {
            EXPECT_EQ(r, FeedResult::TimedOut) << "last index " << index;
            EXPECT_LE(index, kLastKept);
            return;
        }
        ASSERT_EQ(r, FeedResult::Kept);
        EXPECT_GT(index, kLastKept);
        EXPECT_EQ(f.feed.History().Slot(1).RunningIndex(), index);
        EXPECT_EQ(f.feed.History().Slot(2).RunningIndex(), kLastKept);
        EXPECT_EQ(f.feed.UnchangedCount(), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.behind << " telegrams back, " << c.pace << " per read"
                                        << (c.every_other_read_in_the_same_millisecond
                                                ? ", every other read in the same millisecond"
                                                : ""));
        check(c);
    }
}

TEST(TelegramFeed, AnIndexPastTwoToTheThirtyFirstStartsARecording) {
    Fixture f;
    f.feed.Begin(1);
    EXPECT_EQ(f.Feed(0x90000000u), FeedResult::Kept);
    EXPECT_EQ(f.Feed(0x90000019u), FeedResult::Kept);
    EXPECT_EQ(f.Feed(0x90000032u), FeedResult::Complete);
}

// A 2 s recording with four telegrams (100 samples) skipped after X 1099:
// a sample is found by its X, never by its position.
TEST(ChannelSampleStores, ASampleIsFoundByItsXAndAGapHoldsNone) {
    Fixture f;
    f.feed.Begin(80);
    for (std::uint32_t index = 1000; f.Feed(index) != FeedResult::Complete; index += 25) {
        if (index == 1050 + 1075) index += 100;
        ASSERT_LT(index, 10000u);
    }
    auto store = std::make_unique<waveform::ChannelSampleStore>();
    const int count = waveform::UnpackRecording(f.feed.History(), 80, *store);
    ASSERT_EQ(count, 2000);
    struct Case {
        double x;
        int entry;  // -1: no sample there
    };
    for (const Case c : {Case{0, 0}, Case{1099, 1099}, Case{1100, -1}, Case{1150, -1}, Case{1199, -1}, Case{1200, 1100},
                         Case{1580, 1480}, Case{2099, 1999}, Case{2100, -1}, Case{-1, -1}, Case{0.5, -1},
                         Case{1e12, -1}, Case{std::nan(""), -1}}) {
        SCOPED_TRACE(c.x);
        const int i = waveform::FindSampleAt(*store, count, c.x);
        EXPECT_EQ(i, c.entry);
        if (i >= 0) {
            EXPECT_EQ(store->Trace(2)[i], SampleValue(2, 1050u + static_cast<std::uint32_t>(c.x)));
        }
    }
    // Only the recording's entries count: the zeros after them are no samples at X 0.
    store->arrays[0].fill(0.0);
    EXPECT_EQ(waveform::FindSampleAt(*store, 0, 0), -1);
    EXPECT_EQ(waveform::FindSampleAt(*store, 1, 0), 0);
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
