#pragma once

// Linear mapping between axis values and screen coordinates. A horizontal
// axis runs from its start (the plotting rectangle's left) to its end (the
// right); a vertical axis from its start (the bottom) to its end (the top).
// Inverted axes grow the other way.

namespace plot {

// Screen coordinates are kept inside this bound so that values far outside
// the shown range still give a valid int (and a line towards them keeps its
// slope for every pixel that can be seen).
inline constexpr double kScreenLimit = 1 << 28;

// A double screen position as an int: clamped to +-kScreenLimit; NaN gives 0.
int ScreenFromDouble(double position);

struct AxisMapping {
    double min = 0;
    double max = 0;
    int start = 0;
    int end = 0;
    bool horizontal = true;
    bool inverted = false;

    // |end - start|.
    int Length() const;
    // The middle of the axis: where every value lies while min equals max.
    int Middle() const;
    // floor((value - min) * length / (max - min)) pixels from the axis's low
    // end; the middle of the axis while min equals max.
    int ValueToScreen(double value) const;
    // The value at a screen position; min while min equals max or while the
    // axis has no length.
    double ScreenToValue(int screen) const;
};

}  // namespace plot
