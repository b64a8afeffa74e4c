#pragma once

// Tick arithmetic of the linear axis: the automatic tick increment, the
// first tick, the tick sequence and the tick labels. Ticks are the multiples
// of the increment inside the range; an increment of 0 means a single tick.

#include <string>

namespace plot {

// Tick labels never get more digits after the decimal point than this.
inline constexpr unsigned kMaxTickDecimals = 20;

// Distance in pixels that one automatic tick wants on a horizontal and on a
// vertical axis.
inline constexpr int kHorizontalTickPixels = 30;
inline constexpr int kVerticalTickPixels = 20;

// Whether an increment gives a sequence of ticks (finite and above 0);
// any other increment gives a single tick.
bool IsSteppingIncrement(double increment);

// Digits after the decimal point that labels of this increment need:
// -floor(log10(increment)) when that is above 0, else 0 (bounded).
unsigned DecimalsForIncrement(double increment);

// The automatic increment for a range over an axis from start to end: the
// first of 1, 2, 5 and 10 times a power of ten that is not below the range
// divided by the number of ticks that fit. Equal min and max give increment
// 0. Returns false and leaves both outputs alone when no increment fits (an
// axis shorter than one tick, a range that is not finite or negative).
bool AutomaticTickIncrement(double min, double max, int start, int end, bool horizontal, double& increment,
                            unsigned& decimals);

// The smallest multiple of the increment that is not below min; min itself
// for an increment that does not step, and 0 for min 0.
double FirstTick(double min, double increment);

// The tick after current: false when the increment does not step, when the
// next tick would not be above current (the increment is below the
// resolution of the values) or when it lies above max.
bool NextTick(double current, double increment, double max, double& next);

// The most ticks an axis of this length draws (a guard against ranges whose
// ticks could never all be seen).
int TickBound(int axisLength);

// The value in fixed-point notation with exactly `decimals` digits after a
// full stop, no thousands separators, whatever the locale.
std::string TickLabel(double value, unsigned decimals);

}  // namespace plot
