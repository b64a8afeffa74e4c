#include "chart/plot/geometry/bezier.h"

#include <cstddef>

namespace plot {

std::vector<double> SolveControlPoints(const std::vector<double>& r) {
    const std::size_t n = r.size();
    std::vector<double> x(n), t(n);
    if (n == 0) return x;
    double b = 2;
    x[0] = r[0] / b;
    for (std::size_t i = 1; i < n; ++i) {
        t[i] = 1 / b;
        b = (i < n - 1 ? 4.0 : 2.0) - t[i];
        x[i] = (r[i] - x[i - 1]) / b;
    }
    for (std::size_t i = 1; i < n; ++i) x[n - 1 - i] -= t[n - i] * x[n - i];
    return x;
}

namespace {

// Solution of one coordinate and the second controls it gives.
void SolveAxis(const std::vector<double>& p, std::vector<double>& first, std::vector<double>& second) {
    const std::size_t n = p.size() - 1;  // segments
    std::vector<double> r(n);
    for (std::size_t i = 1; i + 1 < n; ++i) r[i] = 4 * p[i] + 2 * p[i + 1];
    r[0] = p[0] + 2 * p[1];
    r[n - 1] = 3 * p[n - 1];  // written last: for one segment it replaces r[0]
    first = SolveControlPoints(r);
    second.resize(n);
    for (std::size_t j = 0; j + 1 < n; ++j) second[j] = 2 * p[j + 1] - first[j + 1];
    second[n - 1] = (p[n] + first[n - 1]) / 2;
}

}  // namespace

BezierControls ComputeBezierControls(const std::vector<double>& x, const std::vector<double>& y) {
    BezierControls c;
    if (x.size() < 2 || y.size() != x.size()) return c;
    SolveAxis(x, c.firstX, c.secondX);
    SolveAxis(y, c.firstY, c.secondY);
    return c;
}

}  // namespace plot
