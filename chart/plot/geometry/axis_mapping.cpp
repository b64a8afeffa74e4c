#include "chart/plot/geometry/axis_mapping.h"

#include <cmath>
#include <cstdlib>

namespace plot {

int ScreenFromDouble(double position) {
    if (std::isnan(position)) return 0;
    if (position > kScreenLimit) return static_cast<int>(kScreenLimit);
    if (position < -kScreenLimit) return -static_cast<int>(kScreenLimit);
    return static_cast<int>(position);
}

int AxisMapping::Length() const { return std::abs(end - start); }

int AxisMapping::Middle() const {
    const int m = static_cast<int>(std::fabs((end - start) / 2.0));
    return horizontal ? start + m : start - m;
}

int AxisMapping::ValueToScreen(double value) const {
    if (max == min) return Middle();
    const double offset = std::floor((value - min) * Length() / (max - min));
    if (std::isnan(offset)) return start;
    // start and end are ints, the offset is clamped: the sum stays finite.
    double position;
    if (horizontal)
        position = inverted ? end - offset : start + offset;
    else
        position = inverted ? end + offset : start - offset;
    return ScreenFromDouble(position);
}

double AxisMapping::ScreenToValue(int screen) const {
    const int length = Length();
    if (max == min || length == 0) return min;
    double d;
    if (horizontal)
        d = inverted ? double(end) - screen : double(screen) - start;
    else
        d = inverted ? double(screen) - end : double(start) - screen;
    return d / length * (max - min) + min;
}

}  // namespace plot
