#include "chart/waveform/live/live_control.h"

#include <algorithm>
#include <utility>

namespace live {

using Code = waveform::ChartRequestCode;

TraceSetting SettingOf(const TraceIndices& indices) {
    TraceSetting s;
    s.indices = indices;
    // The recording page's tables: the trace lists share their value kinds.
    if (indices.yScale >= 0 && std::size_t(indices.yScale) < waveform::kYScaleSteps.size())
        s.yScale = waveform::kYScaleSteps[std::size_t(indices.yScale)];
    if (indices.yOffset >= 0 && std::size_t(indices.yOffset) < waveform::kYOffsetSteps.size())
        s.yOffset = waveform::kYOffsetSteps[std::size_t(indices.yOffset)];
    return s;
}

LiveControl::LiveControl(LiveChartEvents events, std::function<void(bool)> setReceiving)
    : events_(events), set_receiving_(std::move(setReceiving)) {
    for (TraceSetting& s : applied_) s = SettingOf({});
}

void LiveControl::Start() {
    worker_.Start([this](platform::StopToken stop) {
        while (platform::SleepFor(stop, kPeriod)) Poll();
    });
}

void LiveControl::SetRowsInUse(int rows) {
    std::lock_guard lock(mutex_);
    rows_in_use_ = std::clamp(rows, 0, kTraceRows);
}

int LiveControl::RowsInUse() const {
    std::lock_guard lock(mutex_);
    return rows_in_use_;
}

void LiveControl::SetTraceRows(const std::array<TraceIndices, kTraceRows>& rows, bool apply) {
    std::lock_guard lock(mutex_);
    list_rows_ = rows;
    if (apply)
        for (int r = 0; r < kTraceRows; ++r) applied_[std::size_t(r)] = SettingOf(rows[std::size_t(r)]);
}

std::array<TraceSetting, kTraceRows> LiveControl::AppliedSettings() const {
    std::lock_guard lock(mutex_);
    return applied_;
}

LiveRequest LiveControl::TakeRequest() {
    std::lock_guard lock(mutex_);
    return std::exchange(request_, LiveRequest{});
}

void LiveControl::Post(const LiveRequest& request) {
    std::lock_guard lock(mutex_);
    request_ = request;
}

void LiveControl::Poll() {
    // 1. Trace rows.
    {
        std::lock_guard lock(mutex_);
        for (int r = 0; r < rows_in_use_; ++r) {
            const TraceIndices now = list_rows_[std::size_t(r)];
            TraceSetting& applied = applied_[std::size_t(r)];
            const TraceSetting next = SettingOf(now);
            if (now.yScale != applied.indices.yScale) request_ = {Code::kYScale, r, true, next.yScale, 0};
            if (now.yOffset != applied.indices.yOffset) request_ = {Code::kYOffset, r, true, next.yOffset, 0};
            if (now.show != applied.indices.show) request_ = {Code::kShowOrHide, r, next.shown(), 0, 0};
            applied = next;
        }
    }
    // 2. Mouse wheel: several notches between two passes are one step.
    if (events_.wheelCount && events_.wheelCountSeen) {
        const int count = events_.wheelCount->load();
        const int seen = events_.wheelCountSeen->load();
        if (count != seen) {
            Post({Code::kWheel, 0, true, 0, count > seen ? 1 : -1});
            events_.wheelCountSeen->store(count);
        }
    }
    // 3. One-shot mouse flags.
    auto take = [](std::atomic<bool>* flag) { return flag && flag->exchange(false); };
    if (take(events_.leftButtonUp)) Post({Code::kPanEnded});
    if (take(events_.rightButtonUp)) Post({Code::kRightButtonUp});
    if (take(events_.rightButtonDown)) {
        following_ = true;
        Post({Code::kFollowSwitched});
    }
    if (take(events_.leftButtonDown)) {
        following_ = false;
        Post({Code::kFollowSwitched});
    }
    // 4. The monitor button.
    if (start_request_.exchange(false)) {
        receiving_ = true;
        following_ = true;
        if (set_receiving_) set_receiving_(true);
    } else if (stop_request_.exchange(false)) {
        receiving_ = false;
        if (set_receiving_) set_receiving_(false);
    }
}

}  // namespace live
