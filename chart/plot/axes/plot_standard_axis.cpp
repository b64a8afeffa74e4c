#include "chart/plot/axes/plot_standard_axis.h"

#include "chart/plot/geometry/standard_ticks.h"

#include <cmath>

void CPlotStandardAxis::SetTickIncrement(bool automatic, double increment) {
    m_AutoTicks = automatic;
    if (automatic) return;
    m_TickIncrement = increment;
    m_DecimalCount = plot::DecimalsForIncrement(increment);
}

void CPlotStandardAxis::RefreshTickIncrement() {
    plot::AutomaticTickIncrement(m_Min, m_Max, m_StartPos, m_EndPos, m_Horizontal, m_TickIncrement, m_DecimalCount);
}

void CPlotStandardAxis::RefreshFirstTick() { m_FirstTick = plot::FirstTick(m_Min, m_TickIncrement); }

double CPlotStandardAxis::GetFirstTickValue() const { return m_Discrete ? m_FirstTick - m_TickIncrement : m_FirstTick; }

bool CPlotStandardAxis::GetNextTickValue(double current, double& next) const {
    return plot::NextTick(current, m_TickIncrement, m_Max, next);
}

int CPlotStandardAxis::GetTickPos(double value) const { return ValueToScreenStandard(value); }

int CPlotStandardAxis::ValueToScreenDiscrete(double value) const {
    if (!plot::IsSteppingIncrement(m_TickIncrement)) return ValueToScreenStandard(value);
    const double v = value >= 0 ? value + 1e-10 : value - 1e-10;
    const double k = std::trunc(v / m_TickIncrement);
    return ValueToScreenStandard(k * m_TickIncrement + m_TickIncrement / 2);
}

QString CPlotStandardAxis::GetTickLabel(double value) const {
    return QString::fromStdString(plot::TickLabel(value, m_DecimalCount));
}
