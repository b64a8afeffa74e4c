#include "chart/plot/series/plot_xy_series.h"

#include "chart/plot/geometry/bezier.h"

template <typename F>
std::vector<SPlotXYPoint> CPlotXYSeries::Build(unsigned count, F point) const {
    std::vector<SPlotXYPoint> points(count);
    for (unsigned i = 0; i < count; ++i) point(i, points[i]);
    return points;
}

void CPlotXYSeries::AddPoint(double x, double y) { AddPoint(SPlotXYPoint(x, y)); }

void CPlotXYSeries::AddPoints(const double* x, const double* y, unsigned count) {
    const auto p = Build(count, [&](unsigned i, SPlotXYPoint& q) {
        q.X = x[i];
        q.Y = y[i];
    });
    AddPoints(p.data(), count);
}

void CPlotXYSeries::AddPointsScaled(const double* x, const double* y, double divisor, unsigned count) {
    const auto p = Build(count, [&](unsigned i, SPlotXYPoint& q) {
        q.X = x[i];
        q.Y = y[i] / divisor;
    });
    AddPoints(p.data(), count);
}

void CPlotXYSeries::AddPointsBanded(const double* x, const double* y, double divisor, double band, unsigned count) {
    double offset = 0;
    for (int b : {-4, -3, -2, -1, 1, 2, 3, 4})
        if (band == b) offset = 10.0 * b;
    const auto p = Build(count, [&](unsigned i, SPlotXYPoint& q) {
        q.X = x[i];
        q.Y = y[i] / divisor + offset;
    });
    AddPoints(p.data(), count);
}

void CPlotXYSeries::AddPointsScaledOffset(const double* x, const double* y, double xOffset, double yDivisor,
                                          double yOffset, unsigned count) {
    const auto p = Build(count, [&](unsigned i, SPlotXYPoint& q) {
        q.X = x[i] + xOffset;
        q.Y = y[i] / yDivisor + yOffset;
    });
    AddPoints(p.data(), count);
}

void CPlotXYSeries::SetPoints(const double* x, const double* y, unsigned count) {
    const auto p = Build(count, [&](unsigned i, SPlotXYPoint& q) {
        q.X = x[i];
        q.Y = y[i];
    });
    SetPoints(p.data(), count);
}

void CPlotXYSeries::SetPointsScaled(const double* x, const double* y, double divisor, unsigned count) {
    const auto p = Build(count, [&](unsigned i, SPlotXYPoint& q) {
        q.X = x[i];
        q.Y = y[i] / divisor;
    });
    SetPoints(p.data(), count);
}

void CPlotXYSeries::SetPointsScaledOffset(const double* x, const double* y, double yDivisor, double yOffset,
                                          unsigned count) {
    const auto p = Build(count, [&](unsigned i, SPlotXYPoint& q) {
        q.X = x[i];
        q.Y = y[i] / yDivisor + yOffset;
    });
    SetPoints(p.data(), count);
}

void CPlotXYSeries::SetXPointValue(unsigned index, double value) {
    points_[index].X = value;
    points_.ReorderPoints();
    RefreshAutoAxes(true);
}

void CPlotXYSeries::SetYPointValue(unsigned index, double value) {
    points_[index].Y = value;
    points_.ReorderPoints();
    RefreshAutoAxes(true);
}

void CPlotXYSeries::GetBezierControlPoints(unsigned first, unsigned last, std::vector<SPlotXYPoint>& knots,
                                           std::vector<SPlotXYPoint>& firstControls,
                                           std::vector<SPlotXYPoint>& secondControls) const {
    knots.clear();
    firstControls.clear();
    secondControls.clear();
    if (last <= first || last - first < 2) return;
    std::vector<double> x, y;
    for (unsigned i = first; i < last; ++i) {
        knots.push_back(points_[i]);
        x.push_back(points_[i].X);
        y.push_back(points_[i].Y);
    }
    const plot::BezierControls c = plot::ComputeBezierControls(x, y);
    for (std::size_t j = 0; j < c.firstX.size(); ++j) {
        firstControls.emplace_back(c.firstX[j], c.firstY[j]);
        secondControls.emplace_back(c.secondX[j], c.secondY[j]);
    }
}

std::vector<double> CPlotXYSeries::SolveControlPoints(const double* rightHandSide, int n) {
    if (n <= 0) return {};
    return plot::SolveControlPoints(std::vector<double>(rightHandSide, rightHandSide + n));
}
