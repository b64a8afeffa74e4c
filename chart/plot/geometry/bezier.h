#pragma once

// Control points of a smooth curve through knots: cubic Bezier segments
// whose first derivatives join, from a tridiagonal system per coordinate.

#include <vector>

namespace plot {

// Solves the tridiagonal system with 1 off the diagonal and 2, 4, ..., 4, 2
// on it for the right-hand side r (n = r.size() unknowns).
std::vector<double> SolveControlPoints(const std::vector<double>& r);

struct BezierControls {
    std::vector<double> firstX, firstY;    // first control point of each segment
    std::vector<double> secondX, secondY;  // second control point of each segment
};

// Controls for the knots (x[i], y[i]), i < k; k - 1 segments. Fewer than two
// knots give no segment.
BezierControls ComputeBezierControls(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace plot
