#pragma once

// CPlotXYSeries: the series of X/Y points. It adds single points, fills the
// series from parallel X and Y arrays with the scaling and offsets that the
// waveform pages need, gives access to single values and tags, and computes
// the control points of smooth curves.

#include "chart/plot/series/plot_series_base.h"
#include "chart/plot/series/plot_xy_point.h"

#include <vector>

class CPlotXYSeries : public CPlotSeriesBase<SPlotXYPoint> {
public:
    explicit CPlotXYSeries(PlotHost* parent) : CPlotSeriesBase<SPlotXYPoint>(parent) {}

    using CPlotSeriesBase<SPlotXYPoint>::AddPoint;
    using CPlotSeriesBase<SPlotXYPoint>::AddPoints;
    using CPlotSeriesBase<SPlotXYPoint>::SetPoints;

    void AddPoint(double x, double y);
    void AddPoints(const double* x, const double* y, unsigned count);
    void AddPointsScaled(const double* x, const double* y, double divisor, unsigned count);
    // y / divisor plus 10 times the band for a band of -4 to -1 or 1 to 4
    // exactly; any other band adds nothing.
    void AddPointsBanded(const double* x, const double* y, double divisor, double band, unsigned count);
    void AddPointsScaledOffset(const double* x, const double* y, double xOffset, double yDivisor, double yOffset,
                               unsigned count);
    void SetPoints(const double* x, const double* y, unsigned count);
    void SetPointsScaled(const double* x, const double* y, double divisor, unsigned count);
    void SetPointsScaledOffset(const double* x, const double* y, double yDivisor, double yOffset, unsigned count);

    double GetXPointValue(unsigned index) const { return points_[index].X; }
    double GetYPointValue(unsigned index) const { return points_[index].Y; }
    // Store the value, re-sort by the current ordering and redraw (the
    // cached extremes stay).
    void SetXPointValue(unsigned index, double value);
    void SetYPointValue(unsigned index, double value);
    void SetPointTag(unsigned index, int tag) { points_[index].Tag = tag; }
    int GetPointTag(unsigned index) const { return points_[index].Tag; }

    // Knots are the points first to last - 1; one first and one second
    // control point per segment between them.
    void GetBezierControlPoints(unsigned first, unsigned last, std::vector<SPlotXYPoint>& knots,
                                std::vector<SPlotXYPoint>& firstControls,
                                std::vector<SPlotXYPoint>& secondControls) const;
    static std::vector<double> SolveControlPoints(const double* rightHandSide, int n);

private:
    template <typename F>
    std::vector<SPlotXYPoint> Build(unsigned count, F point) const;
};
