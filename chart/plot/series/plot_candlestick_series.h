#pragma once

// CPlotCandlestickSeries: one candle per point, a body between the open and
// close values (filled in the series colour when the value fell, white when
// it rose) and a wick from the low to the high value, over a shadow.

#include "chart/plot/series/plot_series_base.h"

struct SPlotCandlestickPoint {
    SPlotCandlestickPoint() = default;
    SPlotCandlestickPoint(double x, double low, double high, double open, double close)
        : XValue(x), Low(low), High(high), Open(open), Close(close) {}

    double GetX() const { return XValue; }
    double GetXMin() const { return XValue; }
    double GetXMax() const { return XValue; }
    double GetY() const { return (Low + High) / 2; }
    double GetYMin() const { return Low; }
    double GetYMax() const { return High; }

    double XValue = 0;
    double Low = 0;
    double High = 0;
    double Open = 0;
    double Close = 0;
};

class CPlotCandlestickSeries : public CPlotSeriesBase<SPlotCandlestickPoint> {
public:
    explicit CPlotCandlestickSeries(PlotHost* parent);
    ~CPlotCandlestickSeries() override = default;

    using CPlotSeriesBase<SPlotCandlestickPoint>::AddPoint;
    void AddPoint(double x, double low, double high, double open, double close);
    void SetWidth(int width);
    int GetWidth() const { return candle_width_; }

    bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const override;
    void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) override;
    void DrawNewPoints(QPainter* painter) override;
    void DrawAll(QPainter* painter) override;

private:
    void DrawCandle(QPainter* painter, const SPlotCandlestickPoint& p) const;
    void DrawRange(QPainter* painter, unsigned from, unsigned to);

    int candle_width_ = 7;
};
