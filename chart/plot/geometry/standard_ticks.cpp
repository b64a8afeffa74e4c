#include "chart/plot/geometry/standard_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plot {

bool IsSteppingIncrement(double increment) { return std::isfinite(increment) && increment > 0; }

unsigned DecimalsForIncrement(double increment) {
    if (!IsSteppingIncrement(increment)) return 0;
    const double power = std::floor(std::log10(increment));
    if (power >= 0) return 0;
    return static_cast<unsigned>(std::min(-power, double(kMaxTickDecimals)));
}

bool AutomaticTickIncrement(double min, double max, int start, int end, bool horizontal, double& increment,
                            unsigned& decimals) {
    if (max == min) {
        increment = 0;
        return true;
    }
    const int pixelsPerTick = horizontal ? kHorizontalTickPixels : kVerticalTickPixels;
    const int maxTicks = std::abs((end - start) / pixelsPerTick);
    if (maxTicks == 0) return false;
    const double wanted = (max - min) / maxTicks;
    if (!std::isfinite(wanted) || !(wanted > 0)) return false;
    const int zeros = static_cast<int>(std::floor(std::log10(wanted)));
    const double base = std::pow(10.0, zeros);
    const unsigned digits = zeros < 0 ? static_cast<unsigned>(-zeros) : 0;
    const double steps[] = {base, 2 * base, 5 * base, 10 * base};
    for (int i = 0; i < 4; ++i) {
        if (!(steps[i] >= wanted) || !IsSteppingIncrement(steps[i])) continue;
        increment = steps[i];
        unsigned d = digits;
        if (i == 3 && d > 0) --d;
        decimals = std::min(d, kMaxTickDecimals);
        return true;
    }
    return false;
}

double FirstTick(double min, double increment) {
    if (!IsSteppingIncrement(increment) || !std::isfinite(min)) return min;
    if (min == 0) return 0;
    double tick = std::trunc(min / increment) * increment;
    if (tick == 0) tick = 0;  // no negative zero
    // A handful of steps reach min from the truncated multiple; the bound
    // only matters when the increment is below the resolution of min.
    constexpr int kMaxSteps = 64;
    if (min > 0) {
        for (int i = 0; i < kMaxSteps && tick < min; ++i) {
            const double next = tick + increment;
            if (next == tick) break;
            tick = next;
        }
    } else {
        for (int i = 0; i < kMaxSteps && tick > min; ++i) {
            const double next = tick - increment;
            if (next == tick) break;
            tick = next;
        }
        if (tick != min) tick += increment;
    }
    return tick;
}

bool NextTick(double current, double increment, double max, double& next) {
    if (!IsSteppingIncrement(increment)) return false;
    next = current + increment;
    if (!(next > current)) return false;
    return next <= max;
}

int TickBound(int axisLength) { return std::max(axisLength, 0) + 16; }

std::string TickLabel(double value, unsigned decimals) {
    decimals = std::min(decimals, kMaxTickDecimals);
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, int(decimals));
    if (result.ec != std::errc()) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return std::string(text, result.ptr);
}

}  // namespace plot
