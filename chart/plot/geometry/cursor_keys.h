#pragma once

// Where the keyboard moves a chart's cursor across the plotting rectangle:
// the arrow keys by a small step (a large one with Shift), Home and End to
// the ends. Screen columns run from `left` up to, not including, `right`.

namespace plot {

enum class CursorKey { Left, Right, Home, End };

// The column the cursor moves to from column `x` (any column; one outside
// the rectangle counts as its nearest end). An empty rectangle keeps `x`.
int CursorColumnAfterKey(int x, CursorKey key, bool large_step, int left, int right);

// The steps for a rectangle `width` columns wide: a hundredth and a tenth
// of it, at least one column.
int SmallCursorStep(int width);
int LargeCursorStep(int width);

}  // namespace plot
