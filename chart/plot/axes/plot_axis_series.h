#pragma once

// AxisSeries: what an axis asks of the series drawn against it (CPlotSeries):
// the range of their points, for the automatic range and the scroll steps.

class AxisSeries {
public:
    // The smallest and largest X (or Y) of all points, or of the points that
    // the axes show; false when the series is hidden or has none.
    virtual bool GetSeriesXMinMax(double& min, double& max) const = 0;
    virtual bool GetSeriesYMinMax(double& min, double& max) const = 0;
    virtual bool GetVisibleXMinMax(double& min, double& max) const = 0;
    virtual bool GetVisibleYMinMax(double& min, double& max) const = 0;
    // The same above 0 only (the logarithmic axis).
    virtual bool GetPositiveMinMax(bool xValues, bool visibleOnly, double& min, double& max) const = 0;

protected:
    ~AxisSeries() = default;
};
