#include "chart/waveform/live/live_view.h"

#include <algorithm>
#include <cmath>

namespace live {

int WindowForTimeScale(int index) {
    return 10 * kTimeScaleSteps[std::size_t(std::clamp(index, 0, kTimeScaleCount - 1))];
}

LiveSpan MonitoringSpan(unsigned stored, unsigned window, bool following, double axisMax) {
    if (stored < window || window == 0) return {0, stored};
    if (!following && axisMax < double(stored)) {
        if (!(axisMax > 0)) return {};
        const unsigned end = static_cast<unsigned>(std::floor(axisMax));
        if (end < window) return {0, end};
        return {end - window, window};
    }
    return {stored - window, window};
}

}  // namespace live
