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
#include "chart/waveform/feed/recording_tables.h"
#include "chart/waveform/feed/sample_store.h"
#include "chart/waveform/feed/telegram_feed.h"
#include "device/frame/page_hooks.h"
#include "platform/language.h"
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

    // RecordingState values.
    enum : int { kIdle = 0, kStart = 1, kChartRequest = 2, kRecording = 3, kComplete = 4 };
    // ChannelStatus values.
    enum : int { kEmpty = 0, kRecordingChannel = 1, kRecorded = 3 };

    // One chart request (one pass may post several).
    struct ChartRequest {
        int code = 0;  // 1 to 7
        int channel = 0;
        int visible = 0;
        double x_offset = 0;
        int row = 0;
        double value = 0;  // Y scale or Y offset
        int show = 0;
        int direction = 0;
    };

    explicit TAB_SUB_DIALOG_CHART_STATIC(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_CHART_STATIC() override;

    // ---- device::RecordingPageHooks -------------------------------------------------------
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo* info) override { m_ConnectionInfo = info; }
    void ApplyPageTexts(int tableType) override;
    int RecordingState() const override { return m_RecordingState.load(); }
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
    void ExportWaveformCsv();

    // ---- state for the window and tests ------------------------------------------------------
    Language LanguageIndex() const { return m_LanguageIndex; }
    int TableType() const { return m_TableType.load(); }
    int TracesPerChannel() const { return m_TracesPerChannel.load(); }
    bool Ready() const { return m_Ready.load(); }
    int ChannelStatus(int channel) const;
    int RecordRequest(int channel) const;
    int SampleCount(int channel) const { return m_Stores.SampleCount(channel); }
    int DurationSeconds() const { return m_Duration.load(); }
    int TimeScaleIndex() const { return m_TimeScaleIndex; }
    const waveform::ChannelSampleStores& Stores() const { return m_Stores; }
    // Idle passes of the worker completed so far (tests wait for them).
    int IdlePasses() const { return m_IdlePasses.load(); }
    // Tests: the feed's clock (before the first recording).
    void SetFeedClock(waveform::TelegramFeed::Clock clock);

    CPlotCtrl& Chart() const { return *m_Chart; }
    CTableListCtrlGroups& TraceList() const { return *m_TraceList; }
    CPlotLineSeries* TraceSeries(int channel, int trace) const;
    CPlotCrossHairCursor* CrossHairCursor() const { return m_Cursor; }
    QComboBox* DurationCombo() const { return m_DurationCombo; }
    QComboBox* TimeScaleCombo() const { return m_TimeScaleCombo; }
    QCheckBox* ChannelCheck(int channel) const;
    CEditEx* XOffsetEdit(int channel) const;
    QPushButton* RecordButton(int channel) const;
    QLabel* StatusIcon(int channel) const;
    QPushButton* ExportButton() const { return m_ExportButton; }
    QLineEdit* CursorXEdit() const { return m_CursorXEdit; }
    QLineEdit* ReadoutEdit(int channel, int trace) const;
    QLabel* TraceCaption(int trace) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ChannelState {
        std::atomic<int> request{0};
        std::atomic<int> visible{0};
        std::atomic<int> visibleApplied{0};
        std::atomic<int> xOffset{0};
        std::atomic<int> xOffsetApplied{0};
        std::atomic<int> status{kEmpty};
        std::atomic<int> shown{0};
        std::atomic<int> newRecording{0};
    };
    struct ChannelControls {
        QCheckBox* check = nullptr;
        CEditEx* xOffset = nullptr;
        QPushButton* record = nullptr;
        QLabel* icon = nullptr;
    };
    struct TraceSetting {
        int showApplied = 0, scaleApplied = 0, offsetApplied = 0;
        int show = 0, scale = 0, offset = 0;
        double yScale = 1, yOffset = 0;
    };
    // The texts of one trace row that the worker reads: show, Y scale, Y offset.
    using TraceRowTexts = std::array<std::string, 3>;

    QString Text(const char* english, const char* chinese) const;
    void BuildControls();
    void UpdateControlTexts();
    bool Inert() const;
    // Stops and joins the worker; an open box of the page closes.
    void StopWorker();

    // ---- worker ----
    void RecordingThreadProc(platform::StopToken stop);
    void PollControls(platform::StopToken stop);
    void StartRecording(platform::StopToken stop);
    void FinishRecording(platform::StopToken stop);
    void EndTimedOutRecording(platform::StopToken stop);
    std::vector<TraceRowTexts> ReadTraceRowTexts(platform::StopToken stop);
    // Looks the texts up; -1 (no option matches) keeps the last index.
    void LookUpTraceRow(int row, const TraceRowTexts& texts, bool first);
    void ReadTraceRows(platform::StopToken stop);
    void SetupChartAxes(platform::StopToken stop);
    bool SetState(int from, int to);

    // ---- user-interface thread ----
    void RunRequest(const ChartRequest& request);
    void ClearTraces(int channel, int trace);
    void DrawTraces(int channel, int trace, double xOffset, double yScale, double yOffset, int count);
    void DrawSeries(int channel, int trace, double xOffset, double yScale, double yOffset, int count);
    void ApplyTimeScale();
    void ShowChannelStatus(int channel);
    void EnableRecordingControls(bool enable);
    TraceSetting Setting(int row) const;

    const ConnectionInfo* m_ConnectionInfo = nullptr;
    Language m_LanguageIndex = Language::Chinese;
    std::atomic<int> m_TableType{0};
    std::atomic<int> m_TracesPerChannel{6};
    std::atomic<bool> m_Ready{false};
    std::atomic<int> m_RecordingState{kIdle};
    std::atomic<int> m_Duration{waveform::kDurationSeconds[waveform::kDefaultDurationIndex]};
    std::array<ChannelState, waveform::kChannelCount> m_Channels;
    // Worker only.
    int m_RecordingChannel = 0;
    int m_StatusBeforeRecording = kEmpty;
    // Set by the communication thread when a recording timed out; the worker
    // ends that recording.
    std::atomic<bool> m_TimedOut{false};
    std::atomic<int> m_IdlePasses{0};

    waveform::TelegramFeed m_Feed;
    waveform::ChannelSampleStores m_Stores;

    mutable std::mutex m_Mutex;  // guards m_Settings and m_Requests
    std::array<TraceSetting, waveform::kTraceCount> m_Settings{};
    std::vector<ChartRequest> m_Requests;

    // User-interface thread only.
    int m_TimeScaleIndex = waveform::kDefaultTimeScaleIndex;
    double m_XWindowMin = 0, m_XWindowMax = 5000, m_XWindowCentre = 2500;
    bool m_ReadoutStale = true;

    CPlotCtrl* m_Chart = nullptr;
    CTableListCtrlGroups* m_TraceList = nullptr;
    std::array<std::array<CPlotLineSeries*, waveform::kTraceCount>, waveform::kChannelCount> m_Series{};
    CPlotStandardAxis* m_BottomAxis = nullptr;
    CPlotStandardAxis* m_LeftAxis = nullptr;
    CPlotCrossHairCursor* m_Cursor = nullptr;
    QComboBox* m_DurationCombo = nullptr;
    QComboBox* m_TimeScaleCombo = nullptr;
    std::array<ChannelControls, waveform::kChannelCount> m_ChannelControls{};
    QPushButton* m_ExportButton = nullptr;
    std::array<QLabel*, 4> m_Captions{};
    std::array<QLabel*, waveform::kTraceCount> m_TraceCaptions{};
    QLineEdit* m_CursorXEdit = nullptr;
    std::array<std::array<QLineEdit*, waveform::kTraceCount>, waveform::kChannelCount> m_Readouts{};

    platform::Worker m_Worker;
    bool m_Cancelled = false;
};
