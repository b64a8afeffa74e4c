#pragma once

// CPlotStandardAxis: the linear axis. Its ticks are the multiples of a tick
// increment, chosen from the range and the axis length or fixed by the
// caller; its labels are the tick values with as many decimals as the
// increment needs.

#include "chart/plot/axes/plot_axis.h"

class CPlotStandardAxis : public CPlotAxis {
public:
    CPlotStandardAxis() = default;
    ~CPlotStandardAxis() override = default;

    // Automatic ticks, or a fixed increment (its decimals follow from it).
    // No redraw: the caller redraws.
    void SetTickIncrement(bool automatic, double increment);
    void SetDecimals(unsigned decimals) { decimal_count_ = decimals; }
    double GetTickIncrement() const { return tick_increment_; }
    unsigned GetDecimals() const { return decimal_count_; }
    double GetFirstTick() const { return first_tick_; }
    bool IsAutomaticTicks() const { return auto_ticks_; }

    double GetFirstTickValue() const override;
    bool GetNextTickValue(double current, double& next) const override;
    int GetTickPos(double value) const override;
    int ValueToScreenDiscrete(double value) const override;
    QString GetTickLabel(double value) const override;
    void RefreshTickIncrement() override;
    void RefreshFirstTick() override;

private:
    double first_tick_ = 0;
    double tick_increment_ = 1.0;
    unsigned decimal_count_ = 0;
};
