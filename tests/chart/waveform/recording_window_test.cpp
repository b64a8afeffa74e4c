// The recording page in a debug window against the fake Modbus device: the
// window's communication thread reads the telegrams and feeds them, its
// timer 2 carries out the chart requests.
//
// The window here is a stand-in built on the real frame with the encoder's
// and the motor driver's profiles, on a free loopback port.

#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "device/frame/debug_window_frame.h"
#include "device/frame/led_images.h"
#include "platform/qt/message_box.h"
#include "tests/chart/waveform/page_fixture.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/chart/waveform/telegram_source.h"
#include "tests/support/qt_app.h"

#include <QComboBox>
#include <QPushButton>
#include <QPointer>

#include <gtest/gtest.h>

using Page = TAB_SUB_DIALOG_CHART_STATIC;
using waveform_test::SampleValue;
using waveform_test::WaitUntil;

namespace {

class StandInWindow : public device::DebugWindowFrame {
public:
    StandInWindow(const ConnectionInfo& info, device::WindowProfile profile, device::FramePages pages)
        : DebugWindowFrame(info, std::move(profile), std::move(pages)) {}
    ~StandInWindow() override { Teardown(); }

protected:
    int PollCycle(platform::StopToken stop) override {
        const int result = ReadStatusBlock();
        StoreStatusValues();
        Pause(stop, std::chrono::milliseconds(1));
        PollPages(stop);
        return result;
    }
};

struct WindowKind {
    const char* name;
    int table_type;
};

class RecordingWindow : public ::testing::TestWithParam<WindowKind> {
protected:
    void SetUp() override {
        test_support::App();
        device_ = std::make_unique<fakes::FakeModbusDevice>(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver));
        device_->EnableTelegrams(3000, [](int trace, std::uint32_t n) { return SampleValue(trace, n); });
        device_->SetLogging(false);
        ASSERT_TRUE(device_->Start("127.0.0.1", 0)) << device_->ErrorText();
        auto boxes = boxes_;
        script_ = std::make_unique<platform::ScopedMessageBoxScript>(
            [boxes](const platform::BoxRequest& request) { return boxes->Take(request); });

        ConnectionInfo info;
        info.device_ip = "127.0.0.1";
        info.mac = "00:1A:2B:3C:4D:5E";
        info.device_type = GetParam().table_type == 3 ? "PELIK_RUNAR" : "VOR_K";
        info.firmware_version = "1.0.3";
        info.language_index = Language::English;

        device::WindowProfile profile = GetParam().table_type == 3
                                            ? device::WindowProfile::Encoder()
                                            : device::WindowProfile::MotorDriver(GetParam().table_type, 50002);
        profile.port = device_->Port();
        using A = device::BlockRead::Area;
        profile.full_read = {{A::InputRegisters, 500, 12, false}};
        device::FramePages pages;
        auto page = std::make_unique<Page>();
        page_ = page.get();
        pages.recording = std::move(page);
        window_ = new StandInWindow(info, profile, std::move(pages));
        window_->Create();
        device::DebugWindowFrame::Timing timing;
        timing.sleep = [](platform::StopToken stop, std::chrono::milliseconds d) {
            return platform::SleepFor(stop, std::min(d, std::chrono::milliseconds(3)));
        };
        window_->SetTiming(timing);
        window_->Link()->SetAddressTexts(info.mac, info.device_ip);
        window_->show();
        window_->StartSession();
        ASSERT_TRUE(WaitUntil([&] { return page_->Ready() && page_->RecordButton(0)->isEnabled(); }));
    }

    void TearDown() override {
        if (window_) {
            window_->OnCancel();
            delete window_.data();
        }
        script_.reset();
        device_.reset();
    }

    void ChooseDuration(int seconds) {
        const auto& table = waveform::kDurationSeconds;
        page_->DurationCombo()->setCurrentIndex(
            static_cast<int>(std::find(table.begin(), table.end(), seconds) - table.begin()));
        page_->OnDurationChange();
    }

    std::unique_ptr<fakes::FakeModbusDevice> device_;
    std::shared_ptr<waveform_test::BoxLog> boxes_ = std::make_shared<waveform_test::BoxLog>();
    std::unique_ptr<platform::ScopedMessageBoxScript> script_;
    QPointer<StandInWindow> window_;
    Page* page_ = nullptr;
};

}  // namespace

TEST_P(RecordingWindow, EveryChannelRecordsEveryTelegramAndIsDrawn) {
    ChooseDuration(1);
    // All four pressed at once: served one after the other, lowest first.
    for (int c = 0; c < 4; ++c) page_->RecordButton(c)->click();
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (int c = 0; c < 4; ++c)
                if (page_->ChannelStatus(c) != Page::kRecorded || page_->TraceSeries(c, 0)->GetPointsCount() == 0)
                    return false;
            return true;
        },
        std::chrono::seconds(20)));
    int previous_first = -1;
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(page_->SampleCount(c), 1000);
        // No telegram lost: X runs from 0 to 999 without a gap, and each
        // sample is the device's sample of that millisecond.
        page_->Stores().Read(c, [&](const waveform::ChannelSampleStore& s, int) {
            // Trace 0 holds ten times the sample number.
            const auto first = static_cast<std::uint32_t>(s.Trace(0)[0]) / 10;
            for (int n = 0; n < 1000; ++n) {
                ASSERT_EQ(s.X()[n], n);
                ASSERT_EQ(s.Trace(1)[n], SampleValue(1, first + static_cast<std::uint32_t>(n))) << n;
            }
            EXPECT_GT(static_cast<int>(first), previous_first);
            previous_first = static_cast<int>(first);
        });
        EXPECT_EQ(page_->TraceSeries(c, 0)->GetPointsCount(), 1000u);
        EXPECT_EQ(device::LedOf(page_->StatusIcon(c)), device::Led::Green);
    }
}

// The device's index steps back or skips one telegram in the middle of a
// recording: every telegram ahead of the last kept one is stored, each
// sample at its own X, nothing else; a skipped telegram leaves its gap in X.
TEST_P(RecordingWindow, IndexStepsBackOrSkipsATelegramAndEverySampleKeepsItsOwnX) {
    struct Case {
        const char* name;
        fakes::TelegramStepFunction steps;  // by telegram number
        int skipped_samples;
    };
    const Case cases[] = {
        {"previous telegram again", [](int n) { return n == 12   ? -25
                                                       : n == 13 ? 50
                                                                 : 25; }, 0},
        {"back 40 telegrams", [](int n) { return n == 12 ? -1000 : 25; }, 0},
        {"a step of exactly 50", [](int n) { return n == 12 ? 50 : 25; }, 25},
    };
    ChooseDuration(1);
    for (int c = 0; c < 3; ++c) {
        const Case& test = cases[c];
        SCOPED_TRACE(test.name);
        device_->EnableTelegrams(3000 + 10000 * static_cast<std::uint32_t>(c),
                                 [](int trace, std::uint32_t n) { return SampleValue(trace, n); });
        device_->SetTelegramSteps(test.steps);
        page_->RecordButton(c)->click();
        ASSERT_TRUE(WaitUntil(
            [&] {
                return page_->ChannelStatus(c) == Page::kRecorded && page_->TraceSeries(c, 0)->GetPointsCount() > 0;
            },
            std::chrono::seconds(20)));
        page_->Stores().Read(c, [&](const waveform::ChannelSampleStore& s, int count) {
            ASSERT_EQ(count, 1000);
            // Trace 0 holds ten times the sample number.
            const auto first = static_cast<std::uint32_t>(s.Trace(0)[0]) / 10;
            ASSERT_EQ(s.X()[0], 0);
            int skipped = 0;
            for (int n = 0; n < count; ++n) {
                if (n > 0) {
                    ASSERT_GT(s.X()[n], s.X()[n - 1]) << n;
                    skipped += static_cast<int>(s.X()[n] - s.X()[n - 1]) - 1;
                }
                const auto sample = first + static_cast<std::uint32_t>(s.X()[n]);
                for (int t = 0; t < 6; ++t) ASSERT_EQ(s.Trace(t)[n], SampleValue(t, sample)) << n << " trace " << t;
            }
            EXPECT_EQ(skipped, test.skipped_samples);
        });
        EXPECT_EQ(page_->TraceSeries(c, 0)->GetPointsCount(), 1000u);
    }
}

TEST_P(RecordingWindow, ATimeOutLeavesThePageUsable) {
    ChooseDuration(1);
    device_->DisableTelegrams();  // the index stands still
    page_->RecordButton(1)->click();
    ASSERT_TRUE(WaitUntil([&] { return !boxes_->Boxes().empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(boxes_->Boxes()[0].caption, "Recording Timeout");
    ASSERT_TRUE(WaitUntil([&] { return page_->RecordButton(1)->isEnabled(); }));
    EXPECT_EQ(page_->ChannelStatus(1), Page::kEmpty);
    EXPECT_EQ(page_->RecordButton(1)->text(), "Record");

    device_->EnableTelegrams(90000, [](int trace, std::uint32_t n) { return SampleValue(trace, n); });
    page_->RecordButton(1)->click();
    ASSERT_TRUE(WaitUntil([&] { return page_->ChannelStatus(1) == Page::kRecorded; }, std::chrono::seconds(20)));
    EXPECT_EQ(page_->SampleCount(1), 1000);
}

// The device restarts its index count in the middle of a recording: its next
// telegram lies 1200 telegrams behind the last one, and from there it runs on
// again, one or more telegrams per read of the window (a device whose
// telegrams follow faster than the window reads). Such a recording never
// comes past its last kept telegram before the time-out: every run ends with
// the "Recording Timeout" box, and the channel keeps the recording it held
// before, untouched, with its button back at "Record".
TEST_P(RecordingWindow, ARestartOfTheDevicesIndexCountAlwaysEndsWithTheTimeOutBox) {
    struct Case {
        int restart_at;  // telegram number of the first telegram after the restart
        int pace;        // telegrams the device moves on per read after it
    };
    const Case cases[] = {{5, 1}, {5, 2}, {30, 2}, {20, 3}, {41, 2}};
    constexpr std::int32_t kBehind = -1200 * 25;

    ChooseDuration(1);
    ASSERT_TRUE(WaitUntil([&] { return page_->RecordButton(0)->isEnabled(); }));
    page_->RecordButton(0)->click();
    ASSERT_TRUE(WaitUntil([&] { return page_->ChannelStatus(0) == Page::kRecorded; }, std::chrono::seconds(20)));
    // What the channel holds: its samples, as the previous recording left them.
    auto samples = [this] {
        std::vector<double> out;
        page_->Stores().Read(0, [&](const waveform::ChannelSampleStore& s, int count) {
            for (int n = 0; n < count; ++n) out.push_back(s.Trace(0)[n]);
        });
        return out;
    };
    const std::vector<double> previous = samples();
    ASSERT_EQ(previous.size(), 1000u);

    // Each case on its own: a failed assertion ends only its case.
    auto check = [&](const Case& test) {
        ASSERT_TRUE(WaitUntil(
            [&] { return page_->RecordingState() == Page::State::kIdle && page_->RecordButton(0)->isEnabled(); }));
        const std::size_t boxes_before = boxes_->Boxes().size();
        device_->EnableTelegrams(500000, [](int trace, std::uint32_t n) { return SampleValue(trace, n); });
        device_->SetTelegramSteps([test](int n) {
            if (n < test.restart_at) return 25;
            return n == test.restart_at ? kBehind : 25 * test.pace;
        });
        page_->RecordButton(0)->click();  // the overwrite question is answered OK
        ASSERT_TRUE(WaitUntil([&] { return page_->RecordingState() == Page::State::kRecording; }));
        // The recording ends, one way or the other.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return page_->RecordingState() == Page::State::kIdle && page_->RecordButton(0)->isEnabled() &&
                       page_->RecordButton(0)->text() == "Record";
            },
            std::chrono::seconds(60)));
        ASSERT_TRUE(WaitUntil([&] { return boxes_->Boxes().size() > boxes_before + 1; }, std::chrono::seconds(5)))
            << "the recording ended without a box";
        const std::vector<platform::BoxRequest> boxes = boxes_->Boxes();
        EXPECT_EQ(boxes[boxes_before].caption, "Tip");
        EXPECT_EQ(boxes.back().caption, "Recording Timeout");
        EXPECT_EQ(page_->ChannelStatus(0), Page::kRecorded);
        EXPECT_EQ(samples(), previous) << "the channel took samples of the failed recording";
        EXPECT_EQ(device::LedOf(page_->StatusIcon(0)), device::Led::Green);
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("restart at telegram " + std::to_string(test.restart_at) + ", " + std::to_string(test.pace) +
                     " telegram(s) per read");
        check(test);
    }
}

TEST_P(RecordingWindow, ACycleWithAFailedTelegramReadKeepsNothing) {
    ChooseDuration(1);
    // The middle one of the three telegram reads fails in every cycle.
    device_->AddExceptionReply(4, 250);
    page_->RecordButton(2)->click();
    ASSERT_TRUE(WaitUntil([&] { return page_->RecordingState() == Page::State::kRecording; }));
    const int telegrams_before = device_->TelegramCount();
    ASSERT_TRUE(WaitUntil([&] { return device_->TelegramCount() > telegrams_before + 100; }));
    EXPECT_EQ(page_->RecordingState(), Page::State::kRecording);  // 100 cycles, nothing kept

    device_->ClearExceptionReplies();
    ASSERT_TRUE(WaitUntil([&] { return page_->ChannelStatus(2) == Page::kRecorded; }, std::chrono::seconds(20)));
    page_->Stores().Read(2, [](const waveform::ChannelSampleStore& s, int count) {
        ASSERT_EQ(count, 1000);
        for (int n = 0; n < count; ++n) ASSERT_EQ(s.X()[n], n);
    });
}

TEST_P(RecordingWindow, ClosingDuringARecordingIsPrompt) {
    ChooseDuration(20);
    page_->RecordButton(0)->click();
    ASSERT_TRUE(WaitUntil([&] { return page_->RecordingState() == Page::State::kRecording; }));
    const auto t0 = std::chrono::steady_clock::now();
    window_->OnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Windows, RecordingWindow,
                         ::testing::Values(WindowKind{"Encoder", 3}, WindowKind{"MotorDriver", 4}),
                         [](const auto& info) { return std::string(info.param.name); });
