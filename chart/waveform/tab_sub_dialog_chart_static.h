#pragma once

// TAB_SUB_DIALOG_CHART_STATIC: the waveform recording page of the encoder and
// motor-driver windows. It records the six traces that the device streams in
// waveform telegrams into one of four channels, for 1 to 20 seconds at one
// sample per millisecond, draws the recorded channels in its chart with the
// trace list's scale and offset, reads out the samples under the cursor and
// exports all channels as a CSV file.
//
// Threads:
// - the window's communication thread calls the connection hooks (widget
//   steps through the user-interface thread) and, while the page records,
//   OnCommCycle, which only feeds the telegram to the plain-C++ feed;
// - the page's worker watches the controls and runs the recording state
//   machine: it starts recordings, unpacks finished ones, posts chart
//   requests and shows the overwrite and time-out boxes; every widget step
//   goes through the user-interface thread;
// - the user-interface thread runs the handlers, the chart requests (the
//   window's timer 2), the cursor read-out and the export.
// The hand-over rests on RecordingState, an atomic that each side changes
// with a compare-and-exchange from the state it owns. The sample stores are
// guarded by their own lock; the trace settings and the pending chart
// requests by the page's.

#include "chart/plot/plot_ctrl.h"
#include "chart/waveform/chart_request.h"
#include "chart/waveform/feed/recording_tables.h"
#include "chart/waveform/feed/sample_store.h"
#include "chart/waveform/feed/telegram_feed.h"
#include "device/frame/page_hooks.h"
#include "platform/language.h"
#include "platform/qt/focus_return.h"
#include "platform/worker.h"

#include <QWidget>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

class CEditEx;
class CTableListCtrlGroups;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TAB_SUB_DIALOG_CHART_STATIC : public QWidget, public device::RecordingPageHooks {
    Q_OBJECT
public:
    // Control identifiers, also the widgets' object names.
    static constexpr int IDD = 166;
    static constexpr int IDC_CHART = 1141;
    static constexpr int IDC_TRACE_LIST = 1148;
    static constexpr int IDC_DURATION = 1232;
    static constexpr int IDC_TIME_SCALE = 1237;
    static constexpr int IDC_CHANNEL_CHECK_1 = 1233;  // to 1236
    static constexpr int IDC_X_OFFSET_1 = 1131;       // to 1134
    static constexpr int IDC_RECORD_1 = 1028;         // to 1031
    static constexpr int IDC_STATUS_ICON_1 = 1188;    // to 1191
    static constexpr int IDC_EXPORT = 1263;
    static constexpr int IDC_CAPTION_DURATION = 1412;
    static constexpr int IDC_CAPTION_X_OFFSET = 1413;
    static constexpr int IDC_CAPTION_TIME_SCALE = 1414;
    static constexpr int IDC_CAPTION_CURSOR_X = 1415;
    static constexpr int IDC_TRACE_CAPTION_1 = 1395;  // to 1400
    static constexpr int IDC_CURSOR_X = 1262;
    static constexpr int IDC_READOUT_FIRST = 1238;  // channel c, trace t at + 6c + t

    // ChannelStatus values.
    enum : int { kEmpty = 0, kRecordingChannel = 1, kRecorded = 3 };

    // One chart request (one pass may post several).
    struct ChartRequest {
        waveform::ChartRequestCode code = waveform::ChartRequestCode::kNone;
        int channel = 0;
        bool visible = false;
        double x_offset = 0;
        int row = 0;
        double value = 0;  // Y scale or Y offset
        bool shown = true;
        int direction = 0;  // wheel: 1 larger time scale, 0 smaller
    };

    explicit TAB_SUB_DIALOG_CHART_STATIC(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_CHART_STATIC() override;

    // ---- device::RecordingPageHooks -------------------------------------------------------
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo* info) override { connection_info_ = info; }
    void ApplyPageTexts(int tableType) override;
    State RecordingState() const override { return recording_state_.load(); }
    void FillTraceList(platform::StopToken stop) override;
    void OnDeviceConnected(platform::StopToken stop) override;
    void OnDeviceDisconnected(platform::StopToken stop) override;
    void OnCommCycle(modbus_base& link, int result) override;
    void ProcessChartRequest() override;
    void UpdateCursorReadout() override;
    void OnCancel() override;

    // ---- message handlers (user-interface thread) -------------------------------------------
    void OnRecordButton(int channel);
    void OnChannelCheck(int channel);
    void OnXOffsetChange(int channel);
    void OnDurationChange();
    // The export: the file dialog, then the file written as a file job
    // (platform/qt/file_task.h); the export button is off from the click
    // until the result box comes.
    void ExportWaveformCsv();
    void ExportWaveformCsvTo(const QString& path);

    // ---- state for the window and tests ------------------------------------------------------
    Language LanguageIndex() const { return language_index_; }
    int TableType() const { return table_type_.load(); }
    int TracesPerChannel() const { return traces_per_channel_.load(); }
    bool Ready() const { return ready_.load(); }
    int ChannelStatus(int channel) const;
    bool RecordRequest(int channel) const;
    int SampleCount(int channel) const { return stores_.SampleCount(channel); }
    int DurationSeconds() const { return duration_.load(); }
    int TimeScaleIndex() const { return time_scale_index_; }
    const waveform::ChannelSampleStores& Stores() const { return stores_; }
    // Idle passes of the worker completed so far (tests wait for them).
    int IdlePasses() const { return idle_passes_.load(); }
    // Tests: the feed's clock (before the first recording).
    void SetFeedClock(waveform::TelegramFeed::Clock clock);

    CPlotCtrl& Chart() const { return *chart_; }
    CTableListCtrlGroups& TraceList() const { return *trace_list_; }
    CPlotLineSeries* TraceSeries(int channel, int trace) const;
    CPlotCrossHairCursor* CrossHairCursor() const { return cursor_; }
    QComboBox* DurationCombo() const { return duration_combo_; }
    QComboBox* TimeScaleCombo() const { return time_scale_combo_; }
    QCheckBox* ChannelCheck(int channel) const;
    CEditEx* XOffsetEdit(int channel) const;
    QPushButton* RecordButton(int channel) const;
    QLabel* StatusIcon(int channel) const;
    QPushButton* ExportButton() const { return export_button_; }
    QLineEdit* CursorXEdit() const { return cursor_x_edit_; }
    QLineEdit* ReadoutEdit(int channel, int trace) const;
    QLabel* TraceCaption(int trace) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ChannelState {
        std::atomic<bool> request{false};
        std::atomic<bool> visible{false};
        std::atomic<bool> visibleApplied{false};
        std::atomic<int> xOffset{0};
        std::atomic<int> xOffsetApplied{0};
        std::atomic<int> status{kEmpty};
        std::atomic<bool> shown{false};
        std::atomic<bool> newRecording{false};
    };
    struct ChannelControls {
        QCheckBox* check = nullptr;
        CEditEx* xOffset = nullptr;
        QPushButton* record = nullptr;
        QLabel* icon = nullptr;
    };
    // A trace row's settings as the chart last applied them and as the list
    // shows them now: shown unless its show option is Hide, the Y-scale and
    // Y-offset option indices, and the values of the current ones.
    struct TraceSetting {
        bool shownApplied = true;
        int scaleApplied = 0, offsetApplied = 0;
        bool shown = true;
        int scale = 0, offset = 0;
        double yScale = 1, yOffset = 0;
    };
    // The texts of one trace row that the worker reads: show, Y scale, Y offset.
    using TraceRowTexts = std::array<std::string, 3>;

    QString Text(const char* english, const char* chinese) const;
    void BuildControls();
    void UpdateControlTexts();
    void NameControls();
    // The cursor's read-out as the chart's text: its X and each channel's values.
    QString ReadoutForChart() const;
    void DescribeStatusIcon(int channel);
    void NameReadout(int channel, int trace, const QString& trace_name);
    bool Inert() const;
    // Stops and joins the worker; an open box of the page closes.
    void StopWorker();

    // ---- worker ----
    void RecordingThreadProc(platform::StopToken stop);
    // One idle pass: the record requests, then the chart requests that the
    // controls raise, the pan and the cursor read-out.
    void PollControls(platform::StopToken stop);
    // Starts the lowest requested channel's recording (asking first when it
    // holds one); false when the page closes meanwhile.
    bool ServeRecordRequest(platform::StopToken stop);
    void CollectNewRecordings(std::vector<ChartRequest>& requests);
    void CollectChannelChecks(std::vector<ChartRequest>& requests);
    void CollectXOffsets(std::vector<ChartRequest>& requests);
    void CollectTraceRows(platform::StopToken stop, std::vector<ChartRequest>& requests);
    void CollectWheel(std::vector<ChartRequest>& requests);
    void PostChartRequests(const std::vector<ChartRequest>& requests);
    // A finished pan: the X window follows the bottom axis.
    void TakePanEnd(platform::StopToken stop);
    void StartRecording(platform::StopToken stop);
    void FinishRecording(platform::StopToken stop);
    void EndTimedOutRecording(platform::StopToken stop);
    std::vector<TraceRowTexts> ReadTraceRowTexts(platform::StopToken stop);
    // Looks the texts up; -1 (no option matches) keeps the last index.
    void LookUpTraceRow(int row, const TraceRowTexts& texts, bool first);
    void ReadTraceRows(platform::StopToken stop);
    void SetupChartAxes(platform::StopToken stop);
    bool SetState(State from, State to);

    // ---- user-interface thread ----
    void RunRequest(const ChartRequest& request);
    void ClearTraces(int channel, int trace);
    void DrawTraces(int channel, int trace, double xOffset, double yScale, double yOffset, int count);
    void DrawSeries(int channel, int trace, double xOffset, double yScale, double yOffset, int count);
    void ApplyTimeScale();
    void ShowChannelStatus(int channel);
    void EnableRecordingControls(bool enable);
    void SetRecordingControlsEnabled(bool enable);
    TraceSetting Setting(int row) const;

    const ConnectionInfo* connection_info_ = nullptr;
    Language language_index_ = Language::Chinese;
    std::atomic<int> table_type_{0};
    std::atomic<int> traces_per_channel_{6};
    std::atomic<bool> ready_{false};
    std::atomic<State> recording_state_{State::kIdle};
    std::atomic<int> duration_{waveform::kDurationSeconds[waveform::kDefaultDurationIndex]};
    std::array<ChannelState, waveform::kChannelCount> channels_;
    // Worker only.
    int recording_channel_ = 0;
    int status_before_recording_ = kEmpty;
    // Set by the communication thread when a recording timed out; the worker
    // ends that recording.
    std::atomic<bool> timed_out_{false};
    std::atomic<int> idle_passes_{0};

    waveform::TelegramFeed feed_;
    waveform::ChannelSampleStores stores_;

    mutable std::mutex mutex_;  // guards settings_ and requests_
    std::array<TraceSetting, waveform::kTraceCount> settings_{};
    std::vector<ChartRequest> requests_;

    // User-interface thread only.
    int time_scale_index_ = waveform::kDefaultTimeScaleIndex;
    double x_window_min_ = 0, x_window_max_ = 5000, x_window_centre_ = 2500;
    bool readout_stale_ = true;

    CPlotCtrl* chart_ = nullptr;
    CTableListCtrlGroups* trace_list_ = nullptr;
    std::array<std::array<CPlotLineSeries*, waveform::kTraceCount>, waveform::kChannelCount> series_{};
    CPlotStandardAxis* bottom_axis_ = nullptr;
    CPlotStandardAxis* left_axis_ = nullptr;
    CPlotCrossHairCursor* cursor_ = nullptr;
    QComboBox* duration_combo_ = nullptr;
    QComboBox* time_scale_combo_ = nullptr;
    std::array<ChannelControls, waveform::kChannelCount> channel_controls_{};
    QPushButton* export_button_ = nullptr;
    bool exporting_ = false;
    // The focus of the export button, and of the Record button pressed,
    // while they are off.
    platform::FocusReturn export_focus_;
    platform::FocusReturn record_focus_;
    std::array<QLabel*, 4> captions_{};
    std::array<QLabel*, waveform::kTraceCount> trace_captions_{};
    QLineEdit* cursor_x_edit_ = nullptr;
    std::array<std::array<QLineEdit*, waveform::kTraceCount>, waveform::kChannelCount> readouts_{};

    platform::Worker worker_;
    bool cancelled_ = false;
};
