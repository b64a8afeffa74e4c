#include "chart/plot/geometry/cursor_keys.h"

#include <algorithm>

namespace plot {

int SmallCursorStep(int width) { return std::max(1, width / 100); }
int LargeCursorStep(int width) { return std::max(1, width / 10); }

int CursorColumnAfterKey(int x, CursorKey key, bool large_step, int left, int right) {
    if (right <= left) return x;
    const int last = right - 1;
    const int width = right - left;
    const int step = large_step ? LargeCursorStep(width) : SmallCursorStep(width);
    const int from = std::clamp(x, left, last);
    switch (key) {
        case CursorKey::Left:
            return std::max(left, from - step);
        case CursorKey::Right:
            return std::min(last, from + step);
        case CursorKey::Home:
            return left;
        case CursorKey::End:
            return last;
    }
    return from;
}

}  // namespace plot
