#pragma once

// CPlotLogarithmicAxis: the base-10 logarithmic axis. Equal distances on
// the screen are equal ratios of value, the ticks are the powers of ten,
// and pan and scroll steps multiply the range instead of shifting it.
//
// Only values above 0 have a logarithm: the automatic range spans the
// series' values above 0 (from the smallest of them), points of 0 or below
// are left out of the drawing, and a range whose ends are not both above 0
// shows every value in the middle of the axis, like an empty range.

#include "chart/plot/axes/plot_axis.h"

class CPlotLogarithmicAxis : public CPlotAxis {
public:
    CPlotLogarithmicAxis() = default;
    ~CPlotLogarithmicAxis() override = default;

    double GetFirstTick() const { return first_tick_; }

    double ScreenToValue(int screen) const override;
    double GetFirstTickValue() const override;
    bool GetNextTickValue(double current, double& next) const override;
    int GetTickPos(double value) const override;
    int ValueToScreenDiscrete(double value) const override;
    int ValueToScreenStandard(double value) const override;
    QString GetTickLabel(double value) const override;
    void RefreshTickIncrement() override {}
    void RefreshFirstTick() override;
    void GetScrollbarSteps(int& steps, int& current) const override;
    void SetAxisToScrollStep(int previous, int next, bool scrollInverted) override;
    void PanAxis(int screenStart, int screenEnd) override;

    void GetSeriesMinMax(double& min, double& max) const override;
    void GetSeriesScreenMinMax(double& min, double& max) const override;
    bool IsPositiveOnly() const override { return true; }

private:
    // The union of the series' ranges above 0; (0, 0) when none has one.
    void PositiveSeriesRange(bool visibleOnly, double& min, double& max) const;

    double first_tick_ = 1.0;
};
