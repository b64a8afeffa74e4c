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
class CRowTraitThemed;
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
    void SetLanguageIndex(Language language) { m_Language = language; }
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
    CPlotCtrl& Chart() { return *m_Chart; }
    CTableListCtrlGroups& TraceList() { return *m_List; }
    QPushButton& MonitorButton() { return *m_Button; }
    QComboBox& TimeScaleCombo() { return *m_TimeScale; }
    const live::LiveSampleStore& Store() const { return m_Store; }
    live::LiveReceiver& Receiver() { return m_Receiver; }
    live::LiveControl& Control() { return m_Control; }
    int Mode() const { return m_Mode; }
    int TimeScaleIndex() const { return m_TimeScaleIndex; }
    int Window() const { return m_Window; }
    unsigned DrawnIndex() const { return m_DrawnIndex; }
    // How many drawings the page has made.
    unsigned long DrawCount() const { return m_DrawCount; }
    CPlotLineSeries* Series(int row) const { return m_Series[std::size_t(row)]; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Copies the trace list's rows for the control thread (`apply`: as the
    // applied settings too).
    void CopyTraceRows(bool apply);
    void ProcessRequest(const live::LiveRequest& request);
    // Hands samples from..from+count of every trace in use to its series.
    void ShowSpan(unsigned from, unsigned count);

    live::LiveSampleStore m_Store;
    live::LiveReceiver m_Receiver;
    // Children of the page (deleted with it); made before the control
    // thread's state, which polls the chart's page fields.
    CPlotCtrl* m_Chart;
    CTableListCtrlGroups* m_List;
    QPushButton* m_Button;
    QLineEdit* m_Edit;
    QComboBox* m_TimeScale;
    QLabel* m_TimeScaleLabel;
    live::LiveControl m_Control;
    QTimer m_Timer;
    CRowTraitThemed* m_RowTrait = nullptr;

    Language m_Language = Language::Chinese;
    int m_TableType = 0;
    std::array<CPlotLineSeries*, live::kTraceRows> m_Series{};
    bool m_Monitoring = false;
    int m_Mode = 0;  // 1 monitoring, 2 stopped (review)
    int m_TimeScaleIndex = 10;
    int m_Window = 0;
    double m_XWindowMin = 0, m_XWindowMax = 5000, m_XWindowCentre = 2500;
    unsigned m_DrawnIndex = 0;
    // What the stopped view last showed, and whether the view must be drawn
    // again although no sample came.
    unsigned m_ReviewShown = ~0u;
    bool m_RedrawWanted = false;
    unsigned long m_DrawCount = 0;
    bool m_Cancelled = false;
};
