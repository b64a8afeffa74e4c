// The recording page's chart: the requests that the worker posts, carried
// out on the user-interface thread, and the cursor read-out.

#include "chart/waveform/tab_sub_dialog_chart_static.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace {

using waveform::kChannelCount;
using Code = waveform::ChartRequestCode;
using waveform::kTraceCount;

constexpr int kAll = -1;

// An X value of the cursor as a whole millisecond; NaN and values beyond
// the range of the stores' indices are limited.
long long CursorMillisecond(double x) {
    if (std::isnan(x)) return 0;
    constexpr double kLimit = 1e12;
    return static_cast<long long>(std::trunc(std::clamp(x, -kLimit, kLimit)));
}

}  // namespace

TAB_SUB_DIALOG_CHART_STATIC::TraceSetting TAB_SUB_DIALOG_CHART_STATIC::Setting(int row) const {
    std::lock_guard lock(mutex_);
    return settings_.at(static_cast<std::size_t>(row));
}

void TAB_SUB_DIALOG_CHART_STATIC::ProcessChartRequest() {
    if (recording_state_.load() != State::kChartRequest) return;
    std::vector<ChartRequest> requests;
    {
        std::lock_guard lock(mutex_);
        requests.swap(requests_);
    }
    chart_->EnableRefresh(false);
    for (const ChartRequest& request : requests) RunRequest(request);
    chart_->EnableRefresh(true);
    SetState(State::kChartRequest, State::kIdle);
}

void TAB_SUB_DIALOG_CHART_STATIC::RunRequest(const ChartRequest& request) {
    const int c = request.channel;
    switch (request.code) {
        case Code::kNewRecording: {
            ChannelState& channel = channels_.at(static_cast<std::size_t>(c));
            ClearTraces(c, kAll);
            DrawTraces(c, kAll, channel.xOffset.load(), 0, 0, stores_.SampleCount(c));
            channel.visible = true;
            channel.visibleApplied = true;
            readout_stale_ = true;
            break;
        }
        case Code::kChannelVisible:
            ClearTraces(c, kAll);
            if (request.visible) {
                DrawTraces(c, kAll, channels_.at(static_cast<std::size_t>(c)).xOffset.load(), 0, 0,
                           stores_.SampleCount(c));
            }
            break;
        case Code::kXOffset:
            if (channels_.at(static_cast<std::size_t>(c)).shown.load()) {
                ClearTraces(c, kAll);
                DrawTraces(c, kAll, request.x_offset, 0, 0, stores_.SampleCount(c));
            }
            readout_stale_ = true;
            break;
        case Code::kYScale:
        case Code::kYOffset:
        case Code::kShowOrHide: {
            const TraceSetting s = Setting(request.row);
            ClearTraces(kAll, request.row);
            if (request.code != Code::kShowOrHide || request.shown) {
                DrawTraces(kAll, request.row, 0, s.yScale, s.yOffset, 1);
            }
            break;
        }
        case Code::kWheel:
            if (request.direction == 1 && time_scale_index_ < static_cast<int>(waveform::kTimeScaleMs.size()) - 1) {
                ++time_scale_index_;
            } else if (request.direction == 0 && time_scale_index_ > 0) {
                --time_scale_index_;
            } else {
                break;
            }
            time_scale_combo_->setCurrentIndex(time_scale_index_);
            ApplyTimeScale();
            break;
        default:
            break;
    }
}

void TAB_SUB_DIALOG_CHART_STATIC::ClearTraces(int channel, int trace) {
    const int traces = traces_per_channel_.load();
    for (int c = 0; c < kChannelCount; ++c) {
        if (channel != kAll && c != channel) continue;
        for (int t = 0; t < traces; ++t) {
            if (trace != kAll && t != trace) continue;
            if (CPlotLineSeries* series = TraceSeries(c, t)) series->ClearSeries();
        }
    }
    ApplyTimeScale();
}

void TAB_SUB_DIALOG_CHART_STATIC::DrawTraces(int channel, int trace, double xOffset, double yScale, double yOffset,
                                             int count) {
    const int traces = traces_per_channel_.load();
    auto drawChannel = [&](int c, double offset, int samples) {
        for (int t = 0; t < traces; ++t) {
            if (trace != kAll && t != trace) continue;
            const TraceSetting s = Setting(t);
            if (!s.shown) continue;
            if (trace != kAll) {
                DrawSeries(c, t, offset, yScale, yOffset, samples);
            } else {
                DrawSeries(c, t, offset, s.yScale, s.yOffset, samples);
            }
        }
    };
    if (channel != kAll) {
        if (channels_.at(static_cast<std::size_t>(channel)).shown.load()) drawChannel(channel, xOffset, count);
    } else {
        for (int c = 0; c < kChannelCount; ++c) {
            const ChannelState& state = channels_[static_cast<std::size_t>(c)];
            const int samples = stores_.SampleCount(c);
            if (!state.visible.load() || samples <= 0) continue;
            drawChannel(c, state.xOffset.load(), samples);
        }
    }
    ApplyTimeScale();
}

void TAB_SUB_DIALOG_CHART_STATIC::DrawSeries(int channel, int trace, double xOffset, double yScale, double yOffset,
                                             int count) {
    CPlotLineSeries* series = TraceSeries(channel, trace);
    if (!series) return;
    // Before drawing, the series holds nothing: a series is never drawn twice.
    series->ClearSeries();
    stores_.Read(channel, [&](const waveform::ChannelSampleStore& store, int stored) {
        const int n = std::clamp(std::min(count, stored), 0, waveform::kStoreCapacity);
        if (n > 0) series->AddPointsScaledOffset(store.X(), store.Trace(trace), xOffset, yScale, yOffset, unsigned(n));
    });
}

void TAB_SUB_DIALOG_CHART_STATIC::ApplyTimeScale() {
    if (!bottom_axis_) return;
    const double ts = waveform::kTimeScaleMs[static_cast<std::size_t>(time_scale_index_)];
    bottom_axis_->SetTickIncrement(false, ts);
    const auto span = static_cast<long long>(ts * waveform::kDivisionsPerSpan);
    const long long centre = CursorMillisecond(x_window_centre_);
    const double half = static_cast<double>(span) / 2;
    bottom_axis_->SetMinMax(static_cast<double>(centre) - half, static_cast<double>(centre) + half);
}

void TAB_SUB_DIALOG_CHART_STATIC::UpdateCursorReadout() {
    CPlotLineSeries* first = TraceSeries(0, 0);
    if (!cursor_ || !first || !first->GetHorizontalAxis()) return;
    const long long x = CursorMillisecond(first->XScreenToValue(cursor_->GetScreenX()));
    // The edit's text as a whole number; empty reads as 0.
    const long long shown = cursor_x_edit_->text().toLongLong();
    if (x == shown && !readout_stale_) return;
    readout_stale_ = false;
    cursor_x_edit_->setText(QString::number(x));
    const int traces = traces_per_channel_.load();
    for (int c = 0; c < kChannelCount; ++c) {
        // The sample recorded at this X, found by its X: after skipped
        // telegrams the entries no longer run one per millisecond. Where
        // the channel holds none, its read-out stays empty.
        const long long sampleX = x - channels_[static_cast<std::size_t>(c)].xOffset.load();
        stores_.Read(c, [&](const waveform::ChannelSampleStore& store, int count) {
            const int i = waveform::FindSampleAt(store, count, static_cast<double>(sampleX));
            for (int t = 0; t < traces; ++t) {
                QString text;
                if (i >= 0) text = QString::number(static_cast<long long>(store.Trace(t)[static_cast<std::size_t>(i)]));
                ReadoutEdit(c, t)->setText(text);
            }
        });
    }
    chart_->AnnounceReadout();
}

QString TAB_SUB_DIALOG_CHART_STATIC::ReadoutForChart() const {
    const bool english = language_index_ == Language::English;
    const QString pair_gap = english ? QStringLiteral(", ") : QString::fromUtf8("，");
    QString text = captions_[3]->text() + QLatin1Char(' ') + cursor_x_edit_->text();
    const int traces = traces_per_channel_.load();
    for (int c = 0; c < kChannelCount; ++c) {
        QString values;
        for (int t = 0; t < traces; ++t) {
            const QString value = ReadoutEdit(c, t)->text();
            if (value.isEmpty()) continue;
            if (!values.isEmpty()) values += pair_gap;
            values += TraceCaption(t)->text() + QLatin1Char(' ') + value;
        }
        if (values.isEmpty()) continue;
        text += (english ? QStringLiteral("; ") : QString::fromUtf8("；")) + ChannelCheck(c)->text() +
                (english ? QStringLiteral(": ") : QString::fromUtf8("：")) + values;
    }
    return text;
}
