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
    : m_Events(events), m_SetReceiving(std::move(setReceiving)) {
    for (TraceSetting& s : m_Applied) s = SettingOf({});
}

void LiveControl::Start() {
    m_Worker.Start([this](platform::StopToken stop) {
        while (platform::SleepFor(stop, kPeriod)) Poll();
    });
}

void LiveControl::SetRowsInUse(int rows) {
    std::lock_guard lock(m_Mutex);
    m_RowsInUse = std::clamp(rows, 0, kTraceRows);
}

int LiveControl::RowsInUse() const {
    std::lock_guard lock(m_Mutex);
    return m_RowsInUse;
}

void LiveControl::SetTraceRows(const std::array<TraceIndices, kTraceRows>& rows, bool apply) {
    std::lock_guard lock(m_Mutex);
    m_ListRows = rows;
    if (apply)
        for (int r = 0; r < kTraceRows; ++r) m_Applied[std::size_t(r)] = SettingOf(rows[std::size_t(r)]);
}

std::array<TraceSetting, kTraceRows> LiveControl::AppliedSettings() const {
    std::lock_guard lock(m_Mutex);
    return m_Applied;
}

LiveRequest LiveControl::TakeRequest() {
    std::lock_guard lock(m_Mutex);
    return std::exchange(m_Request, LiveRequest{});
}

void LiveControl::Post(const LiveRequest& request) {
    std::lock_guard lock(m_Mutex);
    m_Request = request;
}

void LiveControl::Poll() {
    // 1. Trace rows.
    {
        std::lock_guard lock(m_Mutex);
        for (int r = 0; r < m_RowsInUse; ++r) {
            const TraceIndices now = m_ListRows[std::size_t(r)];
            TraceSetting& applied = m_Applied[std::size_t(r)];
            const TraceSetting next = SettingOf(now);
            if (now.yScale != applied.indices.yScale) m_Request = {Code::kYScale, r, true, next.yScale, 0};
            if (now.yOffset != applied.indices.yOffset) m_Request = {Code::kYOffset, r, true, next.yOffset, 0};
            if (now.show != applied.indices.show) m_Request = {Code::kShowOrHide, r, next.shown(), 0, 0};
            applied = next;
        }
    }
    // 2. Mouse wheel: several notches between two passes are one step.
    if (m_Events.wheelCount && m_Events.wheelCountSeen) {
        const int count = m_Events.wheelCount->load();
        const int seen = m_Events.wheelCountSeen->load();
        if (count != seen) {
            Post({Code::kWheel, 0, true, 0, count > seen ? 1 : -1});
            m_Events.wheelCountSeen->store(count);
        }
    }
    // 3. One-shot mouse flags.
    auto take = [](std::atomic<bool>* flag) { return flag && flag->exchange(false); };
    if (take(m_Events.leftButtonUp)) Post({Code::kPanEnded});
    if (take(m_Events.rightButtonUp)) Post({Code::kRightButtonUp});
    if (take(m_Events.rightButtonDown)) {
        m_Following = true;
        Post({Code::kFollowSwitched});
    }
    if (take(m_Events.leftButtonDown)) {
        m_Following = false;
        Post({Code::kFollowSwitched});
    }
    // 4. The monitor button.
    if (m_StartRequest.exchange(false)) {
        m_Receiving = true;
        m_Following = true;
        if (m_SetReceiving) m_SetReceiving(true);
    } else if (m_StopRequest.exchange(false)) {
        m_Receiving = false;
        if (m_SetReceiving) m_SetReceiving(false);
    }
}

}  // namespace live
