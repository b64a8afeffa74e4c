#pragma once

// TAB_SUB_DIALOG_CHART: the live-monitor page. The device streams trace
// samples over UDP; the page stores them as they arrive and shows the
// newest window of them in its chart while monitoring, and the whole run
// once monitoring is stopped. The trace list sets each trace's visibility,
// Y scale and Y offset; the mouse wheel over the chart changes the time
// scale, a left click stops following the newest samples (and pans), a
// right click follows again.
//
// Threads: the UDP receiver fills the sample store; the control thread
// turns list changes and chart events into requests; the page's timer
// (user-interface thread) carries requests out and redraws, only when
// something changed and at most about 30 times a second.
//
// No debug window creates this page: a window that wants it calls
// SetupSeries with its TableType and FillTraceList once connected.

#include "chart/plot/plot_ctrl.h"
#include "chart/waveform/live/live_control.h"
#include "chart/waveform/live/live_receiver.h"
#include "chart/waveform/live/live_sample_store.h"
#include "platform/language.h"
#include "platform/stop.h"

#include <QTimer>
#include <QWidget>
#include <array>

class CTableListCtrlGroups;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TAB_SUB_DIALOG_CHART : public QWidget {
public:
    // Control ids (object names).
    static constexpr int IDD = 154;
    static constexpr int IDC_CHART = 1141;
    static constexpr int IDC_TRACE_LIST = 1148;
    static constexpr int IDC_MONITOR = 1150;
    static constexpr int IDC_EDIT = 1232;
    static constexpr int IDC_TIME_SCALE = 1383;

    // The redraw period: at most about 30 drawings a second.
    static constexpr int kTimerMs = 33;

    explicit TAB_SUB_DIALOG_CHART(QWidget* parent = nullptr, live::LiveEndpoints endpoints = {},
                                  unsigned capacity = live::LiveSampleStore::kCapacity);
    ~TAB_SUB_DIALOG_CHART() override;

    // Series set-up for a TableType: axes, legend, cursor, colours, and the
    // series of TableType 3 (two) and 4 (six, with the axes set up for
    // following); other types build no series.
    void SetupSeries(int tableType);
    // Fills the trace list from the model's chart presets (from any thread;
    // the list is built on the user-interface thread).
    void FillTraceList(platform::StopToken stop = {});
    void SetLanguageIndex(Language language) { language_ = language; }
    // Enable or disable the monitor button and the chart.
    void OnDeviceConnected(platform::StopToken stop = {});
    void OnDeviceDisconnected(platform::StopToken stop = {});

    // The monitor button: switches monitoring on (mode 1) or off (mode 2).
    void OnMonitorButton();
    // One timer tick: copies the trace rows for the control thread, carries
    // out a pending request and redraws what changed.
    void OnTimer1();
    // Stops the timer and both threads (the socket closes with the receiver).
    void OnCancel();

    // For the owner and tests.
    CPlotCtrl& Chart() { return *chart_; }
    CTableListCtrlGroups& TraceList() { return *list_; }
    QPushButton& MonitorButton() { return *button_; }
    QComboBox& TimeScaleCombo() { return *time_scale_; }
    const live::LiveSampleStore& Store() const { return store_; }
    live::LiveReceiver& Receiver() { return receiver_; }
    live::LiveControl& Control() { return control_; }
    int Mode() const { return mode_; }
    int TimeScaleIndex() const { return time_scale_index_; }
    int Window() const { return window_; }
    unsigned DrawnIndex() const { return drawn_index_; }
    // How many drawings the page has made.
    unsigned long DrawCount() const { return draw_count_; }
    CPlotLineSeries* Series(int row) const { return series_[std::size_t(row)]; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Copies the trace list's rows for the control thread (`apply`: as the
    // applied settings too).
    void CopyTraceRows(bool apply);
    void ProcessRequest(const live::LiveRequest& request);
    // Hands samples from..from+count of every trace in use to its series.
    void ShowSpan(unsigned from, unsigned count);

    live::LiveSampleStore store_;
    live::LiveReceiver receiver_;
    // Children of the page (deleted with it); made before the control
    // thread's state, which polls the chart's page fields.
    CPlotCtrl* chart_;
    CTableListCtrlGroups* list_;
    QPushButton* button_;
    QLineEdit* edit_;
    QComboBox* time_scale_;
    QLabel* time_scale_label_;
    live::LiveControl control_;
    QTimer timer_;

    Language language_ = Language::Chinese;
    int table_type_ = 0;
    std::array<CPlotLineSeries*, live::kTraceRows> series_{};
    bool monitoring_ = false;
    int mode_ = 0;  // 1 monitoring, 2 stopped (review)
    int time_scale_index_ = 10;
    int window_ = 0;
    double x_window_min_ = 0, x_window_max_ = 5000, x_window_centre_ = 2500;
    unsigned drawn_index_ = 0;
    // What the stopped view last showed, and whether the view must be drawn
    // again although no sample came.
    unsigned review_shown_ = ~0u;
    bool redraw_wanted_ = false;
    unsigned long draw_count_ = 0;
    bool cancelled_ = false;
};
