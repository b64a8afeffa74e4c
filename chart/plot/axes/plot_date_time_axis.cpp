#include "chart/plot/axes/plot_date_time_axis.h"

#include <cmath>

namespace {

const QDateTime kAutomationEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
constexpr double kMsPerDay = 86400000.0;

// The date of an axis value as the tick arithmetic counts it: nudged away
// from zero so that a value a rounding error below a whole second counts
// as that second.
plot::DateSeconds DateOf(double value) { return plot::AutomationToSeconds(value < 0 ? value - 1e-10 : value + 1e-10); }

}  // namespace

double plot::DateAsAxisValue(const QDateTime& date) {
    const QDateTime utc(date.date(), date.time(), Qt::UTC);
    const qint64 ms = kAutomationEpoch.msecsTo(utc);
    const auto ms_value = static_cast<double>(ms);
    const double days = std::floor(ms_value / kMsPerDay);
    const double fraction = (ms_value - days * kMsPerDay) / kMsPerDay;
    // Before the epoch the whole days count down while the time of day
    // still counts up: -1.25 is 29 December 1899, 06:00.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime plot::AxisValueAsDate(double value) {
    if (!std::isfinite(value)) return {};
    const double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    const qint64 ms = qint64(days * kMsPerDay) + qint64(std::llround(fraction * kMsPerDay));
    const QDateTime utc = kAutomationEpoch.addMSecs(ms);
    return QDateTime(utc.date(), utc.time());
}

CPlotDateTimeAxis::CPlotDateTimeAxis() : reference_date_(plot::SecondsFromCivil({2000, 1, 1, 0, 0, 0})) {}

void CPlotDateTimeAxis::SetTickIncrement(bool automatic, int interval, int multiplier) {
    auto_ticks_ = automatic;
    if (automatic) return;
    spacing_ = {interval, multiplier};
}

void CPlotDateTimeAxis::SetTickLabelFormat(bool automatic, const QString& format) {
    automatic_format_ = automatic;
    tick_label_format_ = format;
    RefreshParent();
}

void CPlotDateTimeAxis::SetReferenceTick(const QDateTime& date) {
    reference_date_ = plot::AutomationToSeconds(plot::DateAsAxisValue(date));
    RefreshParent();
}

void CPlotDateTimeAxis::RefreshTickIncrement() {
    if (max_ == min_) {
        spacing_.multiplier = 1;
        return;
    }
    const int ticks = plot::MaxDateTicks(start_pos_, end_pos_, horizontal_);
    const double span = double(plot::AutomationToSeconds(max_) - plot::AutomationToSeconds(min_));
    spacing_ = plot::ChooseDateSpacing(span / ticks);
}

void CPlotDateTimeAxis::RefreshFirstTick() {
    first_tick_ = plot::SecondsToAutomation(plot::TickAtOrBefore(DateOf(min_), reference_date_, spacing_));
    if (automatic_format_) tick_label_format_ = QString::fromLatin1(plot::AutomaticDateFormat(spacing_.interval));
}

double CPlotDateTimeAxis::StepTick(double tick, int steps) const {
    return plot::SecondsToAutomation(plot::StepTick(DateOf(tick), reference_date_, spacing_, steps));
}

double CPlotDateTimeAxis::GetFirstTickValue() const { return discrete_ ? StepTick(first_tick_, -1) : first_tick_; }

bool CPlotDateTimeAxis::GetNextTickValue(double current, double& next) const {
    if (max_ == min_) return false;
    next = StepTick(current, 1);
    return next <= max_;
}

int CPlotDateTimeAxis::GetTickPos(double value) const { return ValueToScreenStandard(value); }

int CPlotDateTimeAxis::ValueToScreenDiscrete(double value) const {
    const double a = plot::SecondsToAutomation(plot::TickAtOrBefore(DateOf(value), reference_date_, spacing_));
    const double b = StepTick(a, 1);
    const int sa = ValueToScreenStandard(a);
    const int sb = ValueToScreenStandard(b);
    return sa + (sb - sa) / 2;
}

QString CPlotDateTimeAxis::GetTickLabel(double value) const {
    return QString::fromStdString(plot::FormatDate(DateOf(value), tick_label_format_.toStdString()));
}
