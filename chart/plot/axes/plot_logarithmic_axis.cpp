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

void CPlotLogarithmicAxis::RefreshFirstTick() { first_tick_ = plot::LogFirstTick(min_); }

double CPlotLogarithmicAxis::GetFirstTickValue() const { return discrete_ ? first_tick_ / 10 : first_tick_; }

bool CPlotLogarithmicAxis::GetNextTickValue(double current, double& next) const {
    return plot::LogNextTick(current, max_, next);
}

QString CPlotLogarithmicAxis::GetTickLabel(double value) const {
    return QString::fromStdString(plot::LogTickLabel(value));
}

void CPlotLogarithmicAxis::PanAxis(int screenStart, int screenEnd) {
    const double factor = ScreenToValue(screenStart) / ScreenToValue(screenEnd);
    if (!std::isfinite(factor) || !(factor > 0)) return;
    SetZoomMinMax(min_ * factor, max_ * factor);
}

void CPlotLogarithmicAxis::GetScrollbarSteps(int& steps, int& current) const {
    double s0 = 0, s1 = 0;
    GetSeriesMinMax(s0, s1);
    plot::LogScrollbarSteps(min_, max_, s0, s1, steps, current);
}

void CPlotLogarithmicAxis::SetAxisToScrollStep(int previous, int next, bool scrollInverted) {
    const double factor = std::pow(plot::LogScrollFactor(min_, max_), double(next) - previous);
    if (!std::isfinite(factor) || !(factor > 0)) return;
    if (scrollInverted)
        SetZoomMinMax(min_ / factor, max_ / factor);
    else
        SetZoomMinMax(min_ * factor, max_ * factor);
}

void CPlotLogarithmicAxis::PositiveSeriesRange(bool visibleOnly, double& min, double& max) const {
    min = max = 0;
    bool any = false;
    for (AxisSeries* s : related_series_) {
        double lo = 0, hi = 0;
        if (!s->GetPositiveMinMax(horizontal_, visibleOnly, lo, hi)) continue;
        if (!any || lo < min) min = lo;
        if (!any || hi > max) max = hi;
        any = true;
    }
}

void CPlotLogarithmicAxis::GetSeriesMinMax(double& min, double& max) const { PositiveSeriesRange(false, min, max); }

void CPlotLogarithmicAxis::GetSeriesScreenMinMax(double& min, double& max) const {
    PositiveSeriesRange(true, min, max);
}
