#include "chart/plot/axes/plot_logarithmic_axis.h"

#include "chart/plot/geometry/log_scale.h"

#include <cmath>

int CPlotLogarithmicAxis::ValueToScreenStandard(double value) const { return plot::LogValueToScreen(Mapping(), value); }

double CPlotLogarithmicAxis::ScreenToValue(int screen) const { return plot::LogScreenToValue(Mapping(), screen); }

int CPlotLogarithmicAxis::GetTickPos(double value) const { return ValueToScreenStandard(value); }

int CPlotLogarithmicAxis::ValueToScreenDiscrete(double value) const {
    if (!plot::IsLogValue(value)) return ValueToScreenStandard(value);
    // The middle of the decade that holds the value.
    const double low = std::pow(10.0, std::floor(std::log10(value)));
    const double high = std::pow(10.0, std::floor(std::log10(10 * value)));
    const int a = ValueToScreenStandard(low);
    const int b = ValueToScreenStandard(high);
    return a + (b - a) / 2;
}

void CPlotLogarithmicAxis::RefreshFirstTick() { m_FirstTick = plot::LogFirstTick(m_Min); }

double CPlotLogarithmicAxis::GetFirstTickValue() const { return m_Discrete ? m_FirstTick / 10 : m_FirstTick; }

bool CPlotLogarithmicAxis::GetNextTickValue(double current, double& next) const {
    return plot::LogNextTick(current, m_Max, next);
}

QString CPlotLogarithmicAxis::GetTickLabel(double value) const {
    return QString::fromStdString(plot::LogTickLabel(value));
}

void CPlotLogarithmicAxis::PanAxis(int screenStart, int screenEnd) {
    const double factor = ScreenToValue(screenStart) / ScreenToValue(screenEnd);
    if (!std::isfinite(factor) || !(factor > 0)) return;
    SetZoomMinMax(m_Min * factor, m_Max * factor);
}

void CPlotLogarithmicAxis::GetScrollbarSteps(int& steps, int& current) const {
    double s0 = 0, s1 = 0;
    GetSeriesMinMax(s0, s1);
    plot::LogScrollbarSteps(m_Min, m_Max, s0, s1, steps, current);
}

void CPlotLogarithmicAxis::SetAxisToScrollStep(int previous, int next, bool scrollInverted) {
    const double factor = std::pow(plot::LogScrollFactor(m_Min, m_Max), double(next) - previous);
    if (!std::isfinite(factor) || !(factor > 0)) return;
    if (scrollInverted)
        SetZoomMinMax(m_Min / factor, m_Max / factor);
    else
        SetZoomMinMax(m_Min * factor, m_Max * factor);
}

void CPlotLogarithmicAxis::PositiveSeriesRange(bool visibleOnly, double& min, double& max) const {
    min = max = 0;
    bool any = false;
    for (AxisSeries* s : m_RelatedSeries) {
        double lo = 0, hi = 0;
        if (!s->GetPositiveMinMax(m_Horizontal, visibleOnly, lo, hi)) continue;
        if (!any || lo < min) min = lo;
        if (!any || hi > max) max = hi;
        any = true;
    }
}

void CPlotLogarithmicAxis::GetSeriesMinMax(double& min, double& max) const { PositiveSeriesRange(false, min, max); }

void CPlotLogarithmicAxis::GetSeriesScreenMinMax(double& min, double& max) const {
    PositiveSeriesRange(true, min, max);
}
