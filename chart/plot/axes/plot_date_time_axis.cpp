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

CPlotDateTimeAxis::CPlotDateTimeAxis() : m_ReferenceDate(plot::SecondsFromCivil({2000, 1, 1, 0, 0, 0})) {}

void CPlotDateTimeAxis::SetTickIncrement(bool automatic, int interval, int multiplier) {
    m_AutoTicks = automatic;
    if (automatic) return;
    m_Spacing = {interval, multiplier};
}

void CPlotDateTimeAxis::SetTickLabelFormat(bool automatic, const QString& format) {
    m_AutomaticFormat = automatic;
    m_TickLabelFormat = format;
    RefreshParent();
}

void CPlotDateTimeAxis::SetReferenceTick(const QDateTime& date) {
    m_ReferenceDate = plot::AutomationToSeconds(plot::DateAsAxisValue(date));
    RefreshParent();
}

void CPlotDateTimeAxis::RefreshTickIncrement() {
    if (m_Max == m_Min) {
        m_Spacing.multiplier = 1;
        return;
    }
    const int ticks = plot::MaxDateTicks(m_StartPos, m_EndPos, m_Horizontal);
    const double span = double(plot::AutomationToSeconds(m_Max) - plot::AutomationToSeconds(m_Min));
    m_Spacing = plot::ChooseDateSpacing(span / ticks);
}

void CPlotDateTimeAxis::RefreshFirstTick() {
    m_FirstTick = plot::SecondsToAutomation(plot::TickAtOrBefore(DateOf(m_Min), m_ReferenceDate, m_Spacing));
    if (m_AutomaticFormat) m_TickLabelFormat = QString::fromLatin1(plot::AutomaticDateFormat(m_Spacing.interval));
}

double CPlotDateTimeAxis::StepTick(double tick, int steps) const {
    return plot::SecondsToAutomation(plot::StepTick(DateOf(tick), m_ReferenceDate, m_Spacing, steps));
}

double CPlotDateTimeAxis::GetFirstTickValue() const { return m_Discrete ? StepTick(m_FirstTick, -1) : m_FirstTick; }

bool CPlotDateTimeAxis::GetNextTickValue(double current, double& next) const {
    if (m_Max == m_Min) return false;
    next = StepTick(current, 1);
    return next <= m_Max;
}

int CPlotDateTimeAxis::GetTickPos(double value) const { return ValueToScreenStandard(value); }

int CPlotDateTimeAxis::ValueToScreenDiscrete(double value) const {
    const double a = plot::SecondsToAutomation(plot::TickAtOrBefore(DateOf(value), m_ReferenceDate, m_Spacing));
    const double b = StepTick(a, 1);
    const int sa = ValueToScreenStandard(a);
    const int sb = ValueToScreenStandard(b);
    return sa + (sb - sa) / 2;
}

QString CPlotDateTimeAxis::GetTickLabel(double value) const {
    return QString::fromStdString(plot::FormatDate(DateOf(value), m_TickLabelFormat.toStdString()));
}
