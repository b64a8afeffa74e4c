// The recording page in the real encoder and motor-driver windows, with all
// their real pages, against the fake device in the frame fixture's network
// namespace: each window records, draws and exports waveforms.

#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "device/windows/encoder/pelikrun_dialog.h"
#include "device/windows/motor/vor_series_dialog.h"
#include "platform/qt/file_dialog.h"
#include "tests/chart/waveform/telegram_source.h"
#include "tests/device/windows/model_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_tasks.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using Page = TAB_SUB_DIALOG_CHART_STATIC;
using waveform_test::SampleValue;
using namespace std::chrono_literals;

namespace {

class RealWindowRecording : public window_test::ModelWindowFixture {
protected:
    // Opens the window, records channels 1 and 4 for one second, checks
    // every sample and the drawn series, exports and closes.
    void RecordShowAndExport(device::DebugWindowFrame* window, int traces) {
        device_->EnableTelegrams(2000, [](int trace, std::uint32_t n) { return SampleValue(trace, n); });
        Start(window);
        auto* page = dynamic_cast<Page*>(window->RecordingPage());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(frame_test::WaitUntil([&] { return page->Ready() && page->RecordButton(0)->isEnabled(); }));
        EXPECT_EQ(page->TracesPerChannel(), traces);

        const auto& durations = waveform::kDurationSeconds;
        page->DurationCombo()->setCurrentIndex(
            static_cast<int>(std::find(durations.begin(), durations.end(), 1) - durations.begin()));
        page->OnDurationChange();
        page->RecordButton(0)->click();
        page->RecordButton(3)->click();
        ASSERT_TRUE(frame_test::WaitUntil(
            [&] {
                for (int c : {0, 3})
                    if (page->ChannelStatus(c) != Page::kRecorded ||
                        page->TraceSeries(c, traces - 1)->GetPointsCount() != 1000)
                        return false;
                return true;
            },
            20s));
        for (int c : {0, 3}) {
            SCOPED_TRACE(c);
            page->Stores().Read(c, [&](const waveform::ChannelSampleStore& s, int count) {
                ASSERT_EQ(count, 1000);
                const auto first = static_cast<std::uint32_t>(s.Trace(0)[0]) / 10;  // trace 0: 10 x the sample number
                for (int n = 0; n < count; ++n) {
                    ASSERT_EQ(s.X()[n], n);
                    for (int t = 0; t < 6; ++t)
                        ASSERT_EQ(s.Trace(t)[n], SampleValue(t, first + static_cast<std::uint32_t>(n))) << n;
                }
            });
        }

        test_support::TempDir dir;
        const auto path = dir.path() / "run.csv";
        platform::SetFileDialogSeam([&](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
            return QString::fromStdString(path.string());
        });
        const int boxes_before = boxes_->load();
        page->ExportButton()->click();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        platform::SetFileDialogSeam({});
        EXPECT_EQ(boxes_->load(), boxes_before + 1);  // the success box
        const std::string csv = test_support::ReadFile(path);
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1001);
        EXPECT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);

        EXPECT_LT(CloseTimed(), 1000ms);
    }
};

TEST_F(RealWindowRecording, EncoderWindow) {
    UseModel(fakes::FakeModel::Encoder);
    UseRealPageParameters(3);
    RecordShowAndExport(new PELIKRUN_DIALOG(Info()), 2);
}

TEST_F(RealWindowRecording, MotorDriverWindow) {
    UseModel(fakes::FakeModel::MotorDriver);
    UseRealPageParameters(4);
    ConnectionInfo info = Info();
    info.device_type = "VOR_K_A";
    info.motor_sub_model = 1;
    RecordShowAndExport(new VOR_SERIES_DIALOG(info), 6);
}

}  // namespace
