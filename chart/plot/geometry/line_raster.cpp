#include "chart/plot/geometry/line_raster.h"

#include <algorithm>
#include <cstdlib>

namespace plot {

namespace {

// Smallest i >= 0 with start + i * step inside [lo, hi) (step is +1 or -1),
// and the count of such i below n.
bool MajorRange(long long start, int step, long long n, long long lo, long long hi, long long& first, long long& last) {
    // Positions start, start + step, ..., start + (n - 1) * step.
    long long a, b;  // the i range whose positions lie in [lo, hi - 1]
    if (step > 0) {
        a = lo - start;
        b = hi - 1 - start;
    } else {
        a = start - (hi - 1);
        b = start - lo;
    }
    first = std::max(a, 0LL);
    last = std::min(b, n - 1);
    return first <= last;
}

}  // namespace

void RasterLine(const PixelBuffer& buffer, const PlotRect& clip, PlotPoint from, PlotPoint to, std::uint32_t pixel) {
    const long long left = std::max(clip.left, 0), top = std::max(clip.top, 0);
    const long long right = std::min(clip.right, buffer.width), bottom = std::min(clip.bottom, buffer.height);
    if (left >= right || top >= bottom) return;
    const long long dx = (long long)to.x - from.x, dy = (long long)to.y - from.y;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const bool xMajor = adx >= ady;
    const long long n = xMajor ? adx : ady;  // pixels: the end point is left out
    if (n == 0) return;
    const long long majorStart = xMajor ? from.x : from.y;
    const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const long long minorStart = xMajor ? from.y : from.x;
    const long long minorDelta = xMajor ? dy : dx;
    const long long aMinor = std::llabs(minorDelta);
    const int minorStep = minorDelta >= 0 ? 1 : -1;
    long long first, last;
    if (!MajorRange(majorStart, majorStep, n, xMajor ? left : top, xMajor ? right : bottom, first, last)) return;
    const long long minorLo = xMajor ? top : left, minorHi = xMajor ? bottom : right;
    for (long long i = first; i <= last; ++i) {
        // The minor offset rounded half up: floor((2 i |d| + n) / 2n).
        const long long offset = (2 * i * aMinor + n) / (2 * n);
        const long long minor = minorStart + minorStep * offset;
        if (minor < minorLo || minor >= minorHi) continue;
        const long long major = majorStart + majorStep * i;
        const long long x = xMajor ? major : minor, y = xMajor ? minor : major;
        buffer.bits[y * buffer.stride + x] = pixel;
    }
}

void RasterPolyline(const PixelBuffer& buffer, const PlotRect& clip, const PlotPoint* points, std::size_t count,
                    std::uint32_t pixel) {
    for (std::size_t i = 1; i < count; ++i) RasterLine(buffer, clip, points[i - 1], points[i], pixel);
}

}  // namespace plot
