#include "chart/plot/geometry/log_scale.h"

#include "chart/plot/geometry/standard_ticks.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// Scroll steps stay in a range that an int and the bar can hold.
constexpr double kMaxScrollSteps = 1 << 24;

}  // namespace

bool IsLogValue(double value) { return std::isfinite(value) && value > 0; }

bool IsLogRange(double min, double max) { return IsLogValue(min) && IsLogValue(max); }

int LogValueToScreen(const AxisMapping& mapping, double value) {
    if (mapping.max == mapping.min || !IsLogRange(mapping.min, mapping.max)) return mapping.Middle();
    const double low = std::log10(mapping.min);
    const double offset =
        IsLogValue(value) ? std::floor((std::log10(value) - low) * mapping.Length() / (std::log10(mapping.max) - low))
                          : -kScreenLimit;  // log10 of 0: beyond the low end
    if (std::isnan(offset)) return mapping.start;
    const double clamped = std::clamp(offset, -kScreenLimit, kScreenLimit);
    double position;
    if (mapping.horizontal)
        position = mapping.inverted ? mapping.end - clamped : mapping.start + clamped;
    else
        position = mapping.inverted ? mapping.end + clamped : mapping.start - clamped;
    return ScreenFromDouble(position);
}

double LogScreenToValue(const AxisMapping& mapping, int screen) {
    const int length = mapping.Length();
    if (mapping.max == mapping.min || length == 0 || !IsLogRange(mapping.min, mapping.max)) return mapping.min;
    double d;
    if (mapping.horizontal)
        d = mapping.inverted ? double(mapping.end) - screen : double(screen) - mapping.start;
    else
        d = mapping.inverted ? double(screen) - mapping.end : double(mapping.start) - screen;
    const double low = std::log10(mapping.min);
    return std::pow(10.0, d / length * (std::log10(mapping.max) - low) + low);
}

double LogFirstTick(double min) {
    if (!IsLogValue(min)) return 0;
    return std::pow(10.0, std::trunc(std::log10(min)));
}

bool LogNextTick(double current, double max, double& next) {
    if (!IsLogValue(current)) return false;
    next = current * 10;
    // The exact decade, so that repeated steps do not drift.
    const double decade = std::pow(10.0, std::round(std::log10(next)));
    if (std::fabs(next - decade) <= 1e-9 * decade) next = decade;
    if (!(next > current) || !std::isfinite(next)) return false;
    return next <= max;
}

std::string LogTickLabel(double value) {
    if (!IsLogValue(value)) return {};
    const double l = std::log10(value);
    const unsigned decimals = l < 0 ? static_cast<unsigned>(std::min(std::fabs(l) + 0.1, double(kMaxTickDecimals))) : 0;
    return TickLabel(value, decimals);
}

double LogScrollFactor(double min, double max) {
    if (!IsLogRange(min, max)) return 1;
    const double f = std::pow(max / min, 0.1);
    return std::isfinite(f) && f > 0 ? f : 1;
}

void LogScrollbarSteps(double min, double max, double s0, double s1, int& steps, int& current) {
    steps = 1;
    current = 1;
    if (max - min == 0 || s1 - s0 == 0 || !(s0 > 0) || !IsLogRange(min, max) || !IsLogValue(s1)) return;
    const double step = std::log(LogScrollFactor(min, max));
    if (!std::isfinite(step) || step == 0) return;
    const double n = std::ceil(std::log(s1 / s0) / step);
    const double c = std::trunc(std::log(min / s0) / step);
    steps = std::isfinite(n) ? static_cast<int>(std::clamp(n, 1.0, kMaxScrollSteps)) : 1;
    current = std::isfinite(c) ? static_cast<int>(std::clamp(c, -kMaxScrollSteps, kMaxScrollSteps)) : 0;
}

}  // namespace plot
