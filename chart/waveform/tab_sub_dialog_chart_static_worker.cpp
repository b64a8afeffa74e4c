// The recording page's worker: waits for the trace list, then watches the
// controls and runs the recording state machine.

#include "chart/waveform/tab_sub_dialog_chart_static.h"

#include "device/frame/led_images.h"
#include "device/frame/edit_ex.h"
#include "grid/table_list_ctrl_groups.h"
#include "platform/qt/message_box.h"
#include "platform/qt/spoken_text.h"
#include "platform/qt/ui_call.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

using waveform::kChannelCount;
using Code = waveform::ChartRequestCode;

constexpr auto kIdlePause = std::chrono::milliseconds(10);
constexpr auto kRequestPause = std::chrono::milliseconds(10);
constexpr auto kRecordingPause = std::chrono::milliseconds(20);

}  // namespace

void TAB_SUB_DIALOG_CHART_STATIC::RecordingThreadProc(platform::StopToken stop) {
    while (!ready_.load()) {
        if (!platform::SleepFor(stop, kIdlePause)) return;
    }
    ReadTraceRows(stop);
    SetupChartAxes(stop);
    while (!stop.stop_requested()) {
        switch (recording_state_.load()) {
            case State::kIdle:
                PollControls(stop);
                break;
            case State::kStart:
                StartRecording(stop);
                break;
            case State::kChartRequest:
                platform::SleepFor(stop, kRequestPause);
                break;
            case State::kRecording:
                platform::SleepFor(stop, kRecordingPause);
                break;
            case State::kComplete:
                FinishRecording(stop);
                break;
            default:
                platform::SleepFor(stop, kIdlePause);
                break;
        }
    }
}

// ---- trace rows ------------------------------------------------------------------------------

std::vector<TAB_SUB_DIALOG_CHART_STATIC::TraceRowTexts> TAB_SUB_DIALOG_CHART_STATIC::ReadTraceRowTexts(
    platform::StopToken stop) {
    const int rows = traces_per_channel_.load();
    auto texts = platform::CallOnUiThread<std::vector<TraceRowTexts>>(stop, [this, rows] {
        std::vector<TraceRowTexts> out;
        const int count = std::max(0, std::min(rows, trace_list_->GetItemCount()));
        out.reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            out.push_back({trace_list_->GetItemText(r, 1).toStdString(), trace_list_->GetItemText(r, 3).toStdString(),
                           trace_list_->GetItemText(r, 4).toStdString()});
        }
        return out;
    });
    return texts.value_or(std::vector<TraceRowTexts>{});
}

void TAB_SUB_DIALOG_CHART_STATIC::LookUpTraceRow(int row, const TraceRowTexts& texts, bool first) {
    const ParamTableModel& model = trace_list_->GetModel();
    const int show = model.OptionIndexLookup(model.GetRowKindText(row, Show), texts[0]);
    const int scale = model.OptionIndexLookup(model.GetRowKindText(row, YScale), texts[1]);
    const int offset = model.OptionIndexLookup(model.GetRowKindText(row, YOffset), texts[2]);
    std::lock_guard lock(mutex_);
    TraceSetting& s = settings_[static_cast<std::size_t>(row)];
    // A text that names no option keeps the index last used.
    if (show >= 0) s.shown = show != waveform::kHideOption;
    if (scale >= 0 && scale < static_cast<int>(waveform::kYScaleSteps.size())) s.scale = scale;
    if (offset >= 0 && offset < static_cast<int>(waveform::kYOffsetSteps.size())) s.offset = offset;
    s.yScale = waveform::kYScaleSteps[static_cast<std::size_t>(s.scale)];
    s.yOffset = waveform::kYOffsetSteps[static_cast<std::size_t>(s.offset)];
    if (first) {
        s.shownApplied = s.shown;
        s.scaleApplied = s.scale;
        s.offsetApplied = s.offset;
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::ReadTraceRows(platform::StopToken stop) {
    const std::vector<TraceRowTexts> rows = ReadTraceRowTexts(stop);
    for (std::size_t r = 0; r < rows.size(); ++r) LookUpTraceRow(static_cast<int>(r), rows[r], true);
}

void TAB_SUB_DIALOG_CHART_STATIC::SetupChartAxes(platform::StopToken stop) {
    platform::RunOnUiThread(stop, [this] {
        if (!left_axis_ || !bottom_axis_) return;
        chart_->hide();
        left_axis_->SetTickIncrement(false, 1);
        left_axis_->SetPanZoomEnabled(false);
        left_axis_->SetAutomatic(false);
        left_axis_->SetMinMax(-5, 5);
        chart_->SetPanEnabled(true);
        bottom_axis_->SetPanZoomEnabled(true);
        bottom_axis_->SetTickIncrement(false, waveform::kTimeScaleMs[static_cast<std::size_t>(time_scale_index_)]);
        bottom_axis_->SetAutomatic(false);
        bottom_axis_->SetMinMax(x_window_min_, x_window_max_);
        chart_->show();
    });
}

// ---- idle pass -------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::PollControls(platform::StopToken stop) {
    if (timed_out_.exchange(false)) {
        EndTimedOutRecording(stop);
        return;
    }
    if (!ServeRecordRequest(stop)) return;  // closing

    // The chart requests of this pass, in the order they are carried out.
    std::vector<ChartRequest> requests;
    if (recording_state_.load() == State::kIdle) {
        CollectNewRecordings(requests);
        CollectChannelChecks(requests);
        CollectXOffsets(requests);
        CollectTraceRows(stop, requests);
        CollectWheel(requests);
    }
    PostChartRequests(requests);

    if (recording_state_.load() == State::kIdle) TakePanEnd(stop);
    if (recording_state_.load() == State::kIdle) platform::RunOnUiThread(stop, [this] { UpdateCursorReadout(); });
    platform::SleepFor(stop, kIdlePause);
    ++idle_passes_;
}

bool TAB_SUB_DIALOG_CHART_STATIC::ServeRecordRequest(platform::StopToken stop) {
    // The lowest channel first, the others wait.
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelState& channel = channels_[static_cast<std::size_t>(c)];
        if (!channel.request.load()) continue;
        const int status = channel.status.load();
        if (status == kEmpty) {
            recording_channel_ = c;
            SetState(State::kIdle, State::kStart);
        } else if (status == kRecorded) {
            platform::BoxRequest box;
            box.caption = Text("Tip", "提示").toStdString();
            box.text = Text("Buffer already contains data. Overwrite?", "当前缓冲区已有数据，是否覆盖？").toStdString();
            box.buttons = platform::BoxButtons::OkCancel;
            box.icon = platform::BoxIcon::Question;
            const platform::BoxResult answer = platform::ShowMessageBoxFromWorker(stop, box, this, this);
            if (stop.stop_requested()) return false;
            if (answer == platform::BoxResult::Ok) {
                // The old samples stay until the new recording is unpacked.
                recording_channel_ = c;
                SetState(State::kIdle, State::kStart);
            } else {
                // Unchecked without a notification: the traces stay as they are.
                platform::RunOnUiThread(stop, [this, c] { ChannelCheck(c)->setChecked(false); });
                channel.request = false;
            }
        }
        break;
    }
    return true;
}

void TAB_SUB_DIALOG_CHART_STATIC::CollectNewRecordings(std::vector<ChartRequest>& requests) {
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelState& channel = channels_[static_cast<std::size_t>(c)];
        if (channel.newRecording.exchange(false)) requests.push_back({.code = Code::kNewRecording, .channel = c});
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::CollectChannelChecks(std::vector<ChartRequest>& requests) {
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelState& channel = channels_[static_cast<std::size_t>(c)];
        const bool visible = channel.visible.load();
        if (visible != channel.visibleApplied.load()) {
            channel.shown = visible;
            channel.visibleApplied = visible;
            requests.push_back({.code = Code::kChannelVisible, .channel = c, .visible = visible});
        }
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::CollectXOffsets(std::vector<ChartRequest>& requests) {
    for (int c = 0; c < kChannelCount; ++c) {
        ChannelState& channel = channels_[static_cast<std::size_t>(c)];
        const int offset = channel.xOffset.load();
        if (offset != channel.xOffsetApplied.load()) {
            channel.xOffsetApplied = offset;
            requests.push_back({.code = Code::kXOffset, .channel = c, .x_offset = static_cast<double>(offset)});
        }
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::CollectTraceRows(platform::StopToken stop, std::vector<ChartRequest>& requests) {
    const std::vector<TraceRowTexts> rows = ReadTraceRowTexts(stop);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        LookUpTraceRow(row, rows[r], false);
        std::lock_guard lock(mutex_);
        TraceSetting& s = settings_[r];
        if (s.shown != s.shownApplied) {
            s.shownApplied = s.shown;
            requests.push_back({.code = Code::kShowOrHide, .row = row, .shown = s.shown});
        }
        if (s.scale != s.scaleApplied) {
            s.scaleApplied = s.scale;
            requests.push_back({.code = Code::kYScale, .row = row, .value = s.yScale});
        }
        if (s.offset != s.offsetApplied) {
            s.offsetApplied = s.offset;
            requests.push_back({.code = Code::kYOffset, .row = row, .value = s.yOffset});
        }
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::CollectWheel(std::vector<ChartRequest>& requests) {
    const int wheel = chart_->WheelCount.load();
    const int seen = chart_->WheelCountSeen.load();
    if (wheel != seen) {
        requests.push_back({.code = Code::kWheel, .direction = wheel > seen ? 1 : 0});
        chart_->WheelCountSeen = wheel;
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::PostChartRequests(const std::vector<ChartRequest>& requests) {
    if (requests.empty()) return;
    {
        std::lock_guard lock(mutex_);
        requests_.insert(requests_.end(), requests.begin(), requests.end());
    }
    SetState(State::kIdle, State::kChartRequest);
}

void TAB_SUB_DIALOG_CHART_STATIC::TakePanEnd(platform::StopToken stop) {
    if (!chart_->LeftButtonUpEvent.exchange(false)) return;
    // The X window is where the user left the bottom axis.
    platform::RunOnUiThread(stop, [this] {
        double min = 0, max = 0;
        bottom_axis_->GetMinMax(min, max);
        x_window_min_ = min;
        x_window_max_ = max;
        x_window_centre_ = (max - min) / 2 + min;
    });
}

// ---- recording -------------------------------------------------------------------------------------

void TAB_SUB_DIALOG_CHART_STATIC::StartRecording(platform::StopToken stop) {
    const int c = recording_channel_;
    ChannelState& channel = channels_[static_cast<std::size_t>(c)];
    status_before_recording_ = channel.status.load();
    channel.status = kRecordingChannel;
    const QString recording = Text("Recording", "录制中");
    const QString started = Text("Recording channel ", "正在录制通道") + QString::number(c + 1);
    platform::RunOnUiThread(stop, [this, c, recording, started] {
        EnableRecordingControls(false);
        device::SetLed(StatusIcon(c), device::Led::Amber);
        RecordButton(c)->setText(recording);
        // The button's name stays "Record channel N"; a screen reader hears
        // what it shows now as its description.
        RecordButton(c)->setAccessibleDescription(recording);
        platform::Announce(this, started);
    });
    feed_.Begin(duration_.load() * waveform::kTelegramsPerSecond);
    // The request stays set until the recording is unpacked.
    SetState(State::kStart, State::kRecording);
}

void TAB_SUB_DIALOG_CHART_STATIC::FinishRecording(platform::StopToken stop) {
    const int c = recording_channel_;
    ChannelState& channel = channels_[static_cast<std::size_t>(c)];
    channel.request = false;
    const int telegrams = feed_.Telegrams();
    const int count = waveform::UnpackRecording(feed_.History(), telegrams, stores_.Spare());
    stores_.Publish(c, count);
    channel.status = kRecorded;
    const QString record = Text("Record", "录制");
    const QString finished = Text("Channel %1 recorded", "通道%1录制完成").arg(c + 1);
    platform::RunOnUiThread(stop, [this, c, record, finished] {
        duration_combo_->setEnabled(true);
        device::SetLed(StatusIcon(c), device::Led::Green);
        RecordButton(c)->setText(record);
        RecordButton(c)->setAccessibleDescription(QString());
        EnableRecordingControls(true);
        ChannelCheck(c)->setChecked(true);  // no notification: the request below draws it
        chart_->setEnabled(true);
        platform::Announce(this, finished);
    });
    channel.shown = true;
    channel.newRecording = true;
    recording_channel_ = 0;
    SetState(State::kComplete, State::kIdle);
}

void TAB_SUB_DIALOG_CHART_STATIC::EndTimedOutRecording(platform::StopToken stop) {
    const int c = recording_channel_;
    ChannelState& channel = channels_[static_cast<std::size_t>(c)];
    // The channel returns to what it held before: its request is served,
    // its samples are those of its last recording.
    channel.request = false;
    channel.status = status_before_recording_;
    recording_channel_ = 0;
    const QString record = Text("Record", "录制");
    const bool recorded = status_before_recording_ == kRecorded;
    platform::RunOnUiThread(stop, [this, c, record, recorded] {
        duration_combo_->setEnabled(true);
        device::SetLed(StatusIcon(c), recorded ? device::Led::Green : device::Led::Grey);
        RecordButton(c)->setText(record);
        RecordButton(c)->setAccessibleDescription(QString());
        EnableRecordingControls(true);
    });
    platform::BoxRequest box;
    box.caption = Text("Recording Timeout", "录制超时").toStdString();
    box.text = Text("Please restart the device or update the firmware.", "请重启设备或更新固件").toStdString();
    box.buttons = platform::BoxButtons::Ok;
    box.icon = platform::BoxIcon::Error;
    platform::ShowMessageBoxFromWorker(stop, box, this, this);
}

void TAB_SUB_DIALOG_CHART_STATIC::EnableRecordingControls(bool enable) {
    // The Record button pressed is off while its channel records: the focus
    // waits on the next control and comes back when the recording ends.
    if (enable) {
        record_focus_.TurnOn([this] { SetRecordingControlsEnabled(true); });
    } else {
        record_focus_.TurnOff(this, [this] { SetRecordingControlsEnabled(false); });
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::SetRecordingControlsEnabled(bool enable) {
    duration_combo_->setEnabled(enable);
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelControls& controls = channel_controls_[static_cast<std::size_t>(c)];
        const bool recorded = channels_[static_cast<std::size_t>(c)].status.load() == kRecorded;
        controls.record->setEnabled(enable);
        controls.check->setEnabled(enable && recorded);
        controls.xOffset->setEnabled(enable && recorded);
    }
}
