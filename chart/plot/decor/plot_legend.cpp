#include "chart/plot/decor/plot_legend.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"
#include "chart/plot/series/plot_series.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

using plot::PlotRect;
using plot::PlotSize;

// ---- legend -----------------------------------------------------------------------

CPlotLegend::CPlotLegend(PlotHost* parent) : host_(parent) {}

void CPlotLegend::Refresh() {
    if (host_) host_->RefreshCtrl();
}

void CPlotLegend::SetFont(int pointSize, const QString& faceName) {
    point_size_ = pointSize;
    face_name_ = faceName;
    Refresh();
}

void CPlotLegend::DockLegend(int side) {
    placement_.docked = true;
    placement_.dockSide = side;
    Refresh();
}

void CPlotLegend::UndockLegend(int left, int top) {
    placement_.docked = false;
    left_ = left;
    top_ = top;
    Refresh();
}

void CPlotLegend::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Refresh();
}

void CPlotLegend::SetHorizontalMode(bool horizontal) {
    placement_.horizontal = horizontal;
    Refresh();
}

void CPlotLegend::SetVisible(bool visible) {
    visible_ = visible;
    Refresh();
}

void CPlotLegend::EnableShadow(bool shadow) {
    shadow_ = shadow;
    Refresh();
}

void CPlotLegend::SetBackgroundColor(const QColor& colour) {
    background_colour_ = colour;
    Refresh();
}

void CPlotLegend::SetShadowColor(const QColor& colour) {
    shadow_colour_ = colour;
    Refresh();
}

void CPlotLegend::SetShadowDepth(int depth) {
    shadow_depth_ = depth;
    Refresh();
}

QFont CPlotLegend::LegendFont() const { return plot::PointFont(point_size_, face_name_); }

std::vector<CPlotSeries*> CPlotLegend::ListedSeries(const QFont& font, std::vector<PlotSize>& names) const {
    std::vector<CPlotSeries*> listed;
    names.clear();
    if (!host_) return listed;
    const QFontMetrics metrics(font);
    host_->GoToFirstSeries();
    while (CPlotSeries* s = host_->GetNextSeries()) {
        if (s->GetName().isEmpty() || !s->IsVisible()) continue;
        listed.push_back(s);
        names.push_back({metrics.horizontalAdvance(s->GetName()), metrics.height()});
    }
    return listed;
}

void CPlotLegend::UpdatePosition(QPainter*, const PlotRect& chart) {
    if (!visible_) {
        rect_ = {};
        return;
    }
    std::vector<PlotSize> names;
    ListedSeries(LegendFont(), names);
    rect_ = plot::LegendBox(names, placement_, chart);
}

void CPlotLegend::ClipArea(PlotRect& chart, QPainter* painter) {
    UpdatePosition(painter, chart);
    plot::ClipChartAreaByLegend(rect_, placement_, chart);
}

void CPlotLegend::Draw(QPainter* painter) {
    if (!plot::CanPaint(painter) || !visible_ || rect_.IsEmpty()) return;
    const QFont font = LegendFont();
    std::vector<PlotSize> names;
    const std::vector<CPlotSeries*> listed = ListedSeries(font, names);
    const PlotSize symbol = placement_.symbol;
    painter->save();
    if (shadow_) plot::FillRect(painter, rect_.Offset(shadow_depth_, shadow_depth_), shadow_colour_);
    if (!transparent_) plot::FillRect(painter, rect_, background_colour_);
    painter->setFont(font);
    painter->setPen(plot::ThinPen(QColor(0, 0, 0)));
    const plot::PlotPoint frame[] = {{rect_.left, rect_.top},
                                     {rect_.right, rect_.top},
                                     {rect_.right, rect_.bottom},
                                     {rect_.left, rect_.bottom},
                                     {rect_.left, rect_.top}};
    plot::DrawPolyline(painter, frame, 5);
    painter->setBackgroundMode(Qt::TransparentMode);
    PlotRect s{rect_.left + 2, rect_.top + 5, rect_.left + 2 + symbol.cx, rect_.top + 6 + symbol.cy};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const PlotSize name = names[i];
        int entryHeight;
        painter->setPen(QColor(0, 0, 0));
        if (name.cy > symbol.cy) {
            plot::TextOut(painter, s.right + 4, s.top, listed[i]->GetName());
            listed[i]->DrawLegend(painter, s.Offset(0, name.cy / 2 - s.Height() / 2));
            entryHeight = name.cy;
        } else {
            plot::TextOut(painter, s.right + 4, (s.top + s.bottom) / 2 - name.cy / 2, listed[i]->GetName());
            listed[i]->DrawLegend(painter, s);
            entryHeight = symbol.cy;
        }
        if (placement_.horizontal)
            s = s.Offset(symbol.cx + name.cx + 14, 0);
        else
            s = s.Offset(0, entryHeight + 2);
    }
    painter->restore();
}

// ---- title -------------------------------------------------------------------------

CPlotTitle::CPlotTitle(PlotHost* parent) : host_(parent) {}

void CPlotTitle::Refresh() {
    if (host_) host_->RefreshCtrl();
}

QString CPlotTitle::GetString(int index) const {
    if (index < 0 || index >= int(lines_.size())) return {};
    return lines_[std::size_t(index)];
}

void CPlotTitle::AddString(const QString& text) {
    lines_.push_back(text);
    Refresh();
}

void CPlotTitle::RemoveAll() {
    lines_.clear();
    Refresh();
}

void CPlotTitle::SetFont(int pointSize, const QString& faceName) {
    default_font_.SetFont(faceName, pointSize);
    Refresh();
}

void CPlotTitle::SetFont(const CPlotFont& font) {
    default_font_ = font;
    Refresh();
}

void CPlotTitle::SetLineFont(int line, int pointSize, const QString& faceName) {
    line_fonts_[line] = CPlotFont(faceName, pointSize);
}

void CPlotTitle::SetLineFont(int line, const CPlotFont& font) { line_fonts_[line] = font; }

void CPlotTitle::SetColor(const QColor& colour) {
    text_colour_ = colour;
    Refresh();
}

PlotSize CPlotTitle::GetSize(QPainter*) const {
    if (lines_.empty()) return {};
    return {30 + 2, 4 + 18 * int(lines_.size())};
}

void CPlotTitle::Draw(QPainter* painter) {
    if (!plot::CanPaint(painter)) return;
    painter->save();
    default_font_.SelectFont(painter);
    painter->setPen(text_colour_);
    painter->setBackgroundMode(Qt::TransparentMode);
    int offset = 4;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto own = line_fonts_.find(int(i));
        if (own != line_fonts_.end()) own->second.SelectFont(painter);
        const PlotSize size = plot::TextExtent(painter, lines_[i]);
        const int x = rect_.left + static_cast<int>(std::fabs((rect_.left - rect_.right) / 2.0)) - size.cx / 2;
        plot::TextOut(painter, x, rect_.top + offset, lines_[i]);
        if (own != line_fonts_.end()) own->second.UnselectFont(painter);
        offset += size.cy + 2;
    }
    default_font_.UnselectFont(painter);
    painter->restore();
}
