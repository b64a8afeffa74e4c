#pragma once

// ScrollBarAxis: what a scroll bar asks of the axis it steps (CPlotAxis):
// which edge of the plotting rectangle it lies on, the axis's scroll steps,
// moving the axis by steps, and the chart that holds the axis.

class PlotHost;

class ScrollBarAxis {
public:
    virtual PlotHost* GetParent() const = 0;
    virtual bool IsHorizontal() const = 0;
    virtual bool IsSecondary() const = 0;
    virtual bool IsInverted() const = 0;
    // The number of steps through the range of the axis's series and the
    // step that the shown range starts at.
    virtual void GetScrollbarSteps(int& steps, int& current) const = 0;
    // Moves the shown range by (next - previous) steps.
    virtual void SetAxisToScrollStep(int previous, int next, bool scrollInverted) = 0;

protected:
    ~ScrollBarAxis() = default;
};
