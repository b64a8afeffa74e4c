#pragma once

// CPlotLineSeries: an XY series drawn as points joined by straight lines (or
// by a smooth Bezier curve), with pen width and style, an optional shadow, a
// legend symbol and hit testing.
//
// Straight drawing converts the visible points plus one on each side and
// draws one polyline, consecutive points on one pixel merged. A 1-pixel
// solid line goes straight into the chart's pixels (each segment without its
// end pixel); with more than four points per pixel column each column then
// keeps only its first, lowest, highest and last point, which draws exactly
// the same pixels.

#include "chart/plot/geometry/line_raster.h"
#include "chart/plot/geometry/polyline_reducer.h"
#include "chart/plot/series/plot_xy_series.h"

#include <QPen>
#include <vector>

class CPlotLineSeries : public CPlotXYSeries {
public:
    explicit CPlotLineSeries(PlotHost* parent);
    ~CPlotLineSeries() override = default;

    void SetWidth(int width);
    int GetWidth() const { return pen_width_; }
    // A pen style value: 0 solid; other values give a geometric pen with the
    // style's dash, end cap and join bits.
    void SetPenStyle(int style);
    int GetPenStyle() const { return pen_style_; }
    void SetSmooth(bool smooth);
    bool IsSmooth() const { return smooth_; }

    bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const override;
    void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) override;
    void DrawNewPoints(QPainter* painter) override;
    void DrawAll(QPainter* painter) override;

    // Whether p lies within 3 pixels of the segment s1-s2 (and between its ends).
    static bool IsNearLine(const plot::PlotPoint& s1, const plot::PlotPoint& s2, const plot::PlotPoint& p);

private:
    QPen MakePen(const QColor& colour) const;
    // The pixels of the painter's image when a 1-pixel solid line can be
    // written straight into them (no transformation); null otherwise.
    bool DirectPixels(QPainter* painter, plot::PixelBuffer& buffer) const;
    // Whether a straight drawing of this many points reduces columns.
    bool ReducesColumns(unsigned points, bool direct) const;
    // Adds the screen positions of points first..last (NaN points skipped).
    void CollectVertices(unsigned first, unsigned last);
    // Straight drawing of the collected vertices inside the clip rectangle.
    void DrawPolylines(QPainter* painter, const plot::PlotRect& clip, bool withShadow, const plot::PixelBuffer* direct);
    void DrawSmooth(QPainter* painter);

    int pen_width_ = 1;
    int pen_style_ = 0;
    bool smooth_ = false;
    plot::PolylineReducer reducer_;
    std::vector<QPoint> vertices_;
    std::vector<plot::PlotPoint> shifted_;
};
