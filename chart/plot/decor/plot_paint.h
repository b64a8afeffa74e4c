#pragma once

// Small drawing helpers of the chart family over QPainter: the chart draws
// into one RGB32 image with aliased 1-pixel cosmetic pens and flat caps, so
// a line leaves out its end pixel; text is placed by its top-left corner
// (the baseline lies the font's ascent below it); fonts are sized in tenths
// of a point at 96 pixels per inch, whatever the device.

#include "chart/plot/geometry/line_raster.h"
#include "chart/plot/geometry/plot_types.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QString>

class QImage;
class QPainter;

namespace plot {

// A painter that can draw (the "device context has a handle").
bool CanPaint(const QPainter* painter);

// Opens a painter on the chart image with the chart's settings.
bool BeginChartPainter(QPainter& painter, QImage& image);

QRect ToQRect(const PlotRect& r);
PlotRect FromQRect(const QRect& r);

// A solid 1-pixel cosmetic pen with flat caps.
QPen ThinPen(const QColor& colour);

// The pixels of the painter's image and the painter's clip rectangle, when
// thin lines can be written straight into them (an RGB32 image painted
// without transformation); false otherwise.
bool DirectTarget(QPainter* painter, PixelBuffer& buffer, PlotRect& clip);

// A line in the painter's pen from `from` up to, not including, `to`
// (written straight into the image for a 1-pixel solid pen, as the series
// do, so all thin lines of the chart leave out the same end pixel).
void DrawLine(QPainter* painter, PlotPoint from, PlotPoint to);
void DrawPolyline(QPainter* painter, const PlotPoint* points, int count);
void FillRect(QPainter* painter, const PlotRect& r, const QColor& colour);

// Pixel height of a font of `tenths` tenths of a point.
int PointFontPixels(int tenths);
QFont PointFont(int tenths, const QString& face, bool bold = false, bool italic = false, bool underline = false);

// Width and height of the text in the painter's font.
PlotSize TextExtent(const QPainter* painter, const QString& text);
// Writes the text with its top-left corner at (x, y) in the painter's pen colour.
void TextOut(QPainter* painter, int x, int y, const QString& text);
// The same turned 90 degrees counter-clockwise: (x, y) is the corner at the
// start of the text, which runs upwards from there.
void TextOutVertical(QPainter* painter, int x, int y, const QString& text);

// Edge flags of DrawEdge: the outer and inner border lines.
inline constexpr unsigned kBdrRaisedOuter = 0x1;
inline constexpr unsigned kBdrSunkenOuter = 0x2;
inline constexpr unsigned kBdrRaisedInner = 0x4;
inline constexpr unsigned kBdrSunkenInner = 0x8;
inline constexpr unsigned kEdgeRaised = kBdrRaisedOuter | kBdrRaisedInner;  // 5
inline constexpr unsigned kEdgeSunken = kBdrSunkenOuter | kBdrSunkenInner;  // 10

// A three-dimensional frame of two lines around the inside of r.
void DrawEdge(QPainter* painter, const PlotRect& r, unsigned edge);

// The system's button face colour (the chart's default background).
QColor ButtonFaceColour();

}  // namespace plot
