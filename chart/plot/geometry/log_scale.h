#pragma once

// Arithmetic of the base-10 logarithmic axis: mapping between values and
// screen positions, the decade ticks, their labels and the multiplying
// scroll steps. Only values above 0 have a place on this scale: a range
// whose ends are not both above 0 (and finite) maps every value to the
// middle of the axis, and a value of 0 or below lies beyond the axis's low
// end, where nothing is drawn.

#include "chart/plot/geometry/axis_mapping.h"

#include <string>

namespace plot {

// Whether a value has a logarithm (above 0 and finite).
bool IsLogValue(double value);
// Whether both ends of the range have a logarithm.
bool IsLogRange(double min, double max);

// floor((L(v) - L(min)) * length / (L(max) - L(min))) pixels from the
// axis's low end (L = log10), placed like the linear mapping; the middle
// of the axis when min equals max or the range has no logarithm.
int LogValueToScreen(const AxisMapping& mapping, double value);
// 10 to the power of the screen position's share of the logarithmic
// range; min when min equals max, the axis has no length or the range has
// no logarithm.
double LogScreenToValue(const AxisMapping& mapping, int screen);

// 10 to the power of log10(min) truncated towards zero (min 50 gives 10,
// 0.05 gives 0.1); 0 when min has no logarithm.
double LogFirstTick(double min);
// The decade after `current`: false when current has no logarithm, when
// the next decade is not above current (the top of the double range) or
// when it lies above max.
bool LogNextTick(double current, double max, double& next);
// The value in fixed-point notation with as many decimals as its negative
// decade needs (0.01, 1, 1000); empty for a value without a logarithm.
std::string LogTickLabel(double value);

// Scroll steps of a logarithmic range: one step multiplies the range by
// (max / min) to the power 0.1. s0 and s1 are the series' extremes.
// steps = ceil(log(s1 / s0) / log(F)), current = trunc(log(min / s0) /
// log(F)); 1 and 1 when the range or the series span nothing or s0 is not
// above 0. Both are bounded to what a scroll bar can hold.
void LogScrollbarSteps(double min, double max, double s0, double s1, int& steps, int& current);
// The factor of one scroll step, (max / min) to the power 0.1; 1 when it
// cannot be computed.
double LogScrollFactor(double min, double max);

}  // namespace plot
