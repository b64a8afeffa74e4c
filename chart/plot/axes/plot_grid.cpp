#include "chart/plot/axes/plot_grid.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"

#include <QPainter>

using plot::PlotRect;
using plot::PlotSize;

void CPlotGrid::SetColor(const QColor& colour) {
    colour_ = colour;
    if (host_) host_->RefreshCtrl();
}

void CPlotGrid::SetVisible(bool visible) {
    visible_ = visible;
    if (host_) host_->RefreshCtrl();
}

void CPlotGrid::Draw(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !host_) return;
    const PlotRect p = host_->GetPlottingRect();
    painter->save();
    painter->setClipRect(plot::ToQRect(p));
    painter->setPen(plot::ThinPen(colour_));
    for (int t : tick_positions_) {
        if (horizontal_)
            plot::DrawLine(painter, {t, p.bottom}, {t, p.top});
        else
            plot::DrawLine(painter, {p.left, t}, {p.right, t});
    }
    painter->restore();
}

CPlotAxisLabel::CPlotAxisLabel() : font_(QStringLiteral("Microsoft Sans Serif"), 100) {
    font_.SetVertical(!horizontal_);
}

void CPlotAxisLabel::Refresh() {
    if (host_) host_->RefreshCtrl();
}

void CPlotAxisLabel::SetText(const QString& text) {
    text_ = text;
    Refresh();
}

void CPlotAxisLabel::SetVisible(bool visible) {
    visible_ = visible;
    Refresh();
}

void CPlotAxisLabel::SetColor(const QColor& colour) {
    colour_ = colour;
    Refresh();
}

void CPlotAxisLabel::SetFont(int pointSize, const QString& faceName) {
    font_.SetFont(faceName, pointSize);
    Refresh();
}

void CPlotAxisLabel::SetFont(const CPlotFont& font) {
    font_ = font;
    Refresh();
}

void CPlotAxisLabel::SetHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    font_.SetVertical(!horizontal);
}

PlotSize CPlotAxisLabel::GetSize(QPainter* painter) {
    if (!visible_) return {};
    if (!plot::CanPaint(painter) || text_.isEmpty()) return {};
    font_.SelectFont(painter);
    font_.UnselectFont(painter);
    return horizontal_ ? PlotSize{34, 20} : PlotSize{20, 34};
}

void CPlotAxisLabel::SetPosition(int x, int y, QPainter* painter) {
    const PlotSize size = GetSize(painter);
    text_rect_ = {x, y, x + size.cx, y + size.cy};
}

void CPlotAxisLabel::Draw(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || text_.isEmpty()) return;
    painter->save();
    painter->setPen(colour_);
    font_.SelectFont(painter);
    // Clipped to the device, as the label is written without a rectangle.
    if (horizontal_)
        plot::TextOut(painter, text_rect_.left, text_rect_.top + 2, text_);
    else
        plot::TextOutVertical(painter, text_rect_.left + 2, text_rect_.top, text_);
    font_.UnselectFont(painter);
    painter->restore();
}
