#pragma once

// The live monitor's control thread and the state it shares with the page.
// Every 50 ms it compares the trace rows (as the user-interface thread last
// copied them from the trace list) with the applied settings, looks at the
// chart's wheel counter and one-shot mouse flags, and turns what changed
// into one request for the page's timer; it also serves the start and stop
// requests of the monitor button by switching receiving on or off.
//
// Requests: a row's Y scale, Y offset or show or hide, the mouse wheel (with
// its direction), the end of a pan, the right button released, following
// switched. When one pass finds several changes, the last one found is the
// request; each is applied either way.

#include "chart/waveform/chart_request.h"
#include "chart/waveform/feed/recording_tables.h"
#include "platform/worker.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace live {

inline constexpr int kTraceRows = 6;

// The three option indices of a trace row (show: 0 show, kHideOption hide).
struct TraceIndices {
    int show = 0;
    int yScale = 0;
    int yOffset = 0;
    friend bool operator==(const TraceIndices&, const TraceIndices&) = default;
};

// A row's applied indices with the values they stand for.
struct TraceSetting {
    TraceIndices indices;
    double yScale = 1;
    double yOffset = 0;
    bool shown() const { return indices.show != waveform::kHideOption; }
};
// The values of a row's indices; an index outside the tables keeps the
// neutral value (divisor 1, offset 0).
TraceSetting SettingOf(const TraceIndices& indices);

struct LiveRequest {
    waveform::ChartRequestCode code = waveform::ChartRequestCode::kNone;
    int row = 0;
    bool shown = true;  // show or hide: the row is shown
    double amount = 0;  // Y-scale or Y-offset value
    int direction = 0;  // wheel: 1 larger time scale, -1 smaller
};

// The chart's fields that the control thread polls (CPlotCtrl's page fields).
struct LiveChartEvents {
    std::atomic<int>* wheelCount = nullptr;
    std::atomic<int>* wheelCountSeen = nullptr;
    std::atomic<bool>* leftButtonUp = nullptr;
    std::atomic<bool>* rightButtonUp = nullptr;
    std::atomic<bool>* rightButtonDown = nullptr;
    std::atomic<bool>* leftButtonDown = nullptr;
};

class LiveControl {
public:
    // receiving(on) switches the receiver.
    LiveControl(LiveChartEvents events, std::function<void(bool)> setReceiving);
    ~LiveControl() { Stop(); }
    LiveControl(const LiveControl&) = delete;
    LiveControl& operator=(const LiveControl&) = delete;

    static constexpr std::chrono::milliseconds kPeriod{50};
    void Start();
    void Stop() { worker_.Stop(); }

    // One pass (the thread runs it every period; tests call it directly).
    void Poll();

    // User-interface thread.
    void SetRowsInUse(int rows);
    int RowsInUse() const;
    // The trace rows as the list shows them now; the applied settings take
    // them over at once (no request) when `apply` is true.
    void SetTraceRows(const std::array<TraceIndices, kTraceRows>& rows, bool apply = false);
    std::array<TraceSetting, kTraceRows> AppliedSettings() const;
    void RequestStart() { start_request_ = true; }
    void RequestStop() { stop_request_ = true; }
    bool IsFollowing() const { return following_.load(); }
    bool IsReceiving() const { return receiving_.load(); }
    // The pending request (code kNone when none), cleared.
    LiveRequest TakeRequest();

private:
    void Post(const LiveRequest& request);

    LiveChartEvents events_;
    std::function<void(bool)> set_receiving_;
    mutable std::mutex mutex_;
    std::array<TraceIndices, kTraceRows> list_rows_{};  // guarded
    std::array<TraceSetting, kTraceRows> applied_{};    // guarded
    int rows_in_use_ = kTraceRows;                      // guarded
    LiveRequest request_;                               // guarded
    std::atomic<bool> start_request_{false};
    std::atomic<bool> stop_request_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<bool> following_{false};
    platform::Worker worker_;
};

}  // namespace live
