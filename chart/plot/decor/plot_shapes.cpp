#include "chart/plot/decor/plot_shapes.h"

#include "chart/plot/decor/plot_paint.h"

#include <QPainter>
#include <QPoint>
#include <vector>

namespace plot {

namespace {

// A shape too thin for an outline with an inside is filled in the pen's colour.
bool FillThin(QPainter* painter, const PlotRect& r) {
    if (r.IsEmpty()) return true;
    if (r.Width() >= 2 && r.Height() >= 2) return false;
    if (painter->pen().style() != Qt::NoPen)
        painter->fillRect(ToQRect(r), painter->pen().color());
    else
        painter->fillRect(ToQRect(r), painter->brush());
    return true;
}

}  // namespace

void DrawRectangleShape(QPainter* painter, const PlotRect& r) {
    if (!CanPaint(painter) || FillThin(painter, r)) return;
    painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void DrawEllipseShape(QPainter* painter, const PlotRect& r) {
    if (!CanPaint(painter) || FillThin(painter, r)) return;
    painter->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void DrawPolygonShape(QPainter* painter, const PlotPoint* points, int count) {
    if (!CanPaint(painter) || count < 2) return;
    std::vector<QPoint> q;
    q.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) q.emplace_back(points[i].x, points[i].y);
    painter->drawPolygon(q.data(), count);
}

QBrush FillStyleBrush(int style, const QColor& colour) {
    switch (style) {
        case 0:
            return QBrush(colour, Qt::SolidPattern);
        case 1:
            return QBrush(colour, Qt::FDiagPattern);
        case 2:
            return QBrush(colour, Qt::BDiagPattern);
        case 3:
            return QBrush(colour, Qt::CrossPattern);
        case 4:
            return QBrush(colour, Qt::DiagCrossPattern);
        case 6:
            return QBrush(colour, Qt::VerPattern);
        default:
            return QBrush(colour, Qt::HorPattern);
    }
}

}  // namespace plot
