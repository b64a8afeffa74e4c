#pragma once

// Filled shapes of the chart's series, drawn the way the chart draws
// everything: aliased, in the painter's current pen and brush, with the
// outline inside the rectangle (a rectangle from left to right covers the
// pixels left to right - 1). The hatch styles of the surface fill map to
// Qt's pattern brushes.

#include "chart/plot/geometry/plot_types.h"

#include <QBrush>
#include <QColor>

class QPainter;

namespace plot {

// Outline in the pen, inside filled with the brush.
void DrawRectangleShape(QPainter* painter, const PlotRect& r);
void DrawEllipseShape(QPainter* painter, const PlotRect& r);
void DrawPolygonShape(QPainter* painter, const PlotPoint* points, int count);

// Fill styles: 0 solid; 1 forward diagonal (lines running down to the
// right), 2 backward diagonal (running up to the right), 3 cross, 4
// diagonal cross, 5 horizontal, 6 vertical; any other value horizontal.
QBrush FillStyleBrush(int style, const QColor& colour);

}  // namespace plot
