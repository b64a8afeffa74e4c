#include "tests/chart/waveform/page_fixture.h"

#include "tests/chart/waveform/telegram_source.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QComboBox>
#include <thread>

namespace waveform_test {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<platform::BoxRequest> BoxLog::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

void BoxLog::Answer(platform::BoxResult result) {
    std::lock_guard lock(mutex_);
    answers_.push_back(result);
}

platform::BoxResult BoxLog::Take(const platform::BoxRequest& request) {
    std::lock_guard lock(mutex_);
    boxes_.push_back(request);
    if (answers_.empty()) return platform::BoxResult::Ok;
    const platform::BoxResult answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
}

void RecordingPageTest::SetUp() {
    test_support::App();
    auto boxes = boxes_;
    script_ = std::make_unique<platform::ScopedMessageBoxScript>(
        [boxes](const platform::BoxRequest& request) { return boxes->Take(request); });
}

void RecordingPageTest::TearDown() {
    if (page_) page_->OnCancel();
    page_.reset();
    script_.reset();
}

void RecordingPageTest::MakePage(int table_type, int language) {
    info_.language_index = LanguageFromIndex(language);
    info_.device_type = table_type == 3 ? "PELIK_RUNAR" : "VOR_K";
    page_ = std::make_unique<TAB_SUB_DIALOG_CHART_STATIC>();
    auto clock = std::make_shared<SteppingClock>();
    page_->SetFeedClock([clock] { return (*clock)(); });
    page_->SetConnectionInfo(&info_);
    page_->ApplyPageTexts(table_type);
    page_->resize(1100, 700);
    page_->show();
    // The user-interface thread calls the hooks directly here.
    page_->FillTraceList(platform::StopToken{});
    page_->OnDeviceConnected(platform::StopToken{});
}

void RecordingPageTest::FeedTelegram(std::uint32_t index, int result) {
    const auto registers = Telegram(index);
    link_.StoreRegisters(modbus_base::InputEntry(waveform::kTelegramFirstRegister), registers);
    page_->OnCommCycle(link_, result);
}

void RecordingPageTest::Timer2() {
    if (page_->RecordingState() == TAB_SUB_DIALOG_CHART_STATIC::State::kChartRequest) page_->ProcessChartRequest();
}

bool RecordingPageTest::Settle() {
    // Two whole idle passes after now, whatever the machine's load: the
    // second began after every change made so far, and its requests are
    // carried out.
    const int target = page_->IdlePasses() + 2;
    return WaitUntil([&] {
        Timer2();
        return page_->IdlePasses() >= target && page_->RecordingState() == TAB_SUB_DIALOG_CHART_STATIC::State::kIdle;
    });
}

void RecordingPageTest::ChooseDuration(int seconds) {
    const auto& table = waveform::kDurationSeconds;
    const auto it = std::find(table.begin(), table.end(), seconds);
    ASSERT_NE(it, table.end());
    page_->DurationCombo()->setCurrentIndex(static_cast<int>(it - table.begin()));
    page_->OnDurationChange();
}

bool RecordingPageTest::Record(int channel, int seconds, std::uint32_t first) {
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < seconds * 40 + 2; ++i) indices.push_back(first + 25u * static_cast<std::uint32_t>(i));
    return RecordSequence(channel, seconds, indices);
}

bool RecordingPageTest::RecordSequence(int channel, int seconds, const std::vector<std::uint32_t>& indices) {
    ChooseDuration(seconds);
    page_->OnRecordButton(channel);
    if (!WaitUntil([&] { return page_->RecordingState() == TAB_SUB_DIALOG_CHART_STATIC::State::kRecording; }))
        return false;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        FeedTelegram(indices[i]);
        const bool last = i + 1 == indices.size();
        if ((page_->RecordingState() == TAB_SUB_DIALOG_CHART_STATIC::State::kRecording) != !last) return false;
    }
    if (!WaitUntil([&] { return page_->ChannelStatus(channel) == TAB_SUB_DIALOG_CHART_STATIC::kRecorded; }))
        return false;
    return Settle();
}

std::vector<double> RecordingPageTest::SeriesY(int channel, int trace) const {
    std::vector<double> y;
    CPlotLineSeries* series = page_->TraceSeries(channel, trace);
    if (!series) return y;
    for (unsigned i = 0; i < series->GetPointsCount(); ++i) y.push_back(series->GetYPointValue(i));
    return y;
}

std::vector<double> RecordingPageTest::SeriesX(int channel, int trace) const {
    std::vector<double> x;
    CPlotLineSeries* series = page_->TraceSeries(channel, trace);
    if (!series) return x;
    for (unsigned i = 0; i < series->GetPointsCount(); ++i) x.push_back(series->GetXPointValue(i));
    return x;
}

}  // namespace waveform_test
