#pragma once

// CPlotDateTimeAxis: the axis of calendar values. Its values are automation
// dates (plot::DateAsAxisValue below), mapped linearly like the standard
// axis; its ticks fall on whole seconds, minutes, hours, days, months or
// years counted from a reference date, and its labels are the tick dates
// written with a strftime-style format.

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/geometry/date_ticks.h"

#include <QDateTime>
#include <QString>

namespace plot {

// Dates as axis values: days since 30 December 1899, the fraction the time
// of day (the chart's CPlotCtrl::DateAsAxisValue and AxisValueAsDate).
double DateAsAxisValue(const QDateTime& date);
// An invalid date for a value that is not finite.
QDateTime AxisValueAsDate(double value);

}  // namespace plot

class CPlotDateTimeAxis : public CPlotAxis {
public:
    CPlotDateTimeAxis();
    ~CPlotDateTimeAxis() override = default;

    // Automatic ticks, or the given interval (a DateTimeTickInterval) and
    // multiplier. No redraw.
    void SetTickIncrement(bool automatic, int interval, int multiplier);
    // Automatic format (from the tick interval) or the given one.
    void SetTickLabelFormat(bool automatic, const QString& format);
    // Ticks are whole spacings from this date.
    void SetReferenceTick(const QDateTime& date);

    int GetTickInterval() const { return spacing_.interval; }
    int GetMultiplier() const { return spacing_.multiplier; }
    QString GetTickLabelFormat() const { return tick_label_format_; }
    bool IsAutomaticFormat() const { return automatic_format_; }
    double GetFirstTick() const { return first_tick_; }

    double GetFirstTickValue() const override;
    bool GetNextTickValue(double current, double& next) const override;
    int GetTickPos(double value) const override;
    int ValueToScreenDiscrete(double value) const override;
    QString GetTickLabel(double value) const override;
    void RefreshTickIncrement() override;
    void RefreshFirstTick() override;

private:
    // The automation value of the tick `steps` spacings from a tick.
    double StepTick(double tick, int steps) const;

    QString tick_label_format_;
    bool automatic_format_ = true;
    plot::DateSpacing spacing_{plot::dtiDays, 1};
    double first_tick_ = 0;
    plot::DateSeconds reference_date_;
};
