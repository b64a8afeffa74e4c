#include "chart/plot/axes/plot_standard_axis.h"

#include "chart/plot/geometry/standard_ticks.h"

#include <cmath>

void CPlotStandardAxis::SetTickIncrement(bool automatic, double increment) {
    auto_ticks_ = automatic;
    if (automatic) return;
    tick_increment_ = increment;
    decimal_count_ = plot::DecimalsForIncrement(increment);
}

void CPlotStandardAxis::RefreshTickIncrement() {
    plot::AutomaticTickIncrement(min_, max_, start_pos_, end_pos_, horizontal_, tick_increment_, decimal_count_);
}

void CPlotStandardAxis::RefreshFirstTick() { first_tick_ = plot::FirstTick(min_, tick_increment_); }

double CPlotStandardAxis::GetFirstTickValue() const { return discrete_ ? first_tick_ - tick_increment_ : first_tick_; }

bool CPlotStandardAxis::GetNextTickValue(double current, double& next) const {
    return plot::NextTick(current, tick_increment_, max_, next);
}

int CPlotStandardAxis::GetTickPos(double value) const { return ValueToScreenStandard(value); }

int CPlotStandardAxis::ValueToScreenDiscrete(double value) const {
    if (!plot::IsSteppingIncrement(tick_increment_)) return ValueToScreenStandard(value);
    const double v = value >= 0 ? value + 1e-10 : value - 1e-10;
    const double k = std::trunc(v / tick_increment_);
    return ValueToScreenStandard(k * tick_increment_ + tick_increment_ / 2);
}

QString CPlotStandardAxis::GetTickLabel(double value) const {
    return QString::fromStdString(plot::TickLabel(value, decimal_count_));
}
