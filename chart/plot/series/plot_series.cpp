#include "chart/plot/series/plot_series.h"

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"

#include <QImage>
#include <QPainter>

std::atomic<unsigned> CPlotSeries::next_series_id_{0};

CPlotSeries::CPlotSeries(PlotHost* parent) : host_(parent), series_id_(next_series_id_.fetch_add(1)) {}

CPlotSeries::~CPlotSeries() {
    if (horizontal_axis_) horizontal_axis_->UnregisterSeries(this);
    if (vertical_axis_) vertical_axis_->UnregisterSeries(this);
}

void CPlotSeries::RefreshParent() {
    if (host_) host_->RefreshCtrl();
}

void CPlotSeries::SetName(const QString& name) {
    name_ = name;
    RefreshParent();
}

void CPlotSeries::SetVisible(bool visible) {
    visible_ = visible;
    RefreshParent();
}

void CPlotSeries::SetColor(const QColor& colour) {
    colour_ = colour;
    RefreshParent();
}

void CPlotSeries::SetShadowColor(const QColor& colour) {
    shadow_colour_ = colour;
    RefreshParent();
}

void CPlotSeries::EnableShadow(bool shadow) {
    shadow_ = shadow;
    RefreshParent();
}

void CPlotSeries::SetShadowDepth(int depth) {
    shadow_depth_ = depth;
    RefreshParent();
}

void CPlotSeries::ValueToScreen(double x, double y, plot::PlotPoint& out) const {
    out.x = horizontal_axis_->ValueToScreen(x);
    out.y = vertical_axis_->ValueToScreen(y);
}

bool CPlotSeries::IsOnScale(double x, double y) const {
    if (horizontal_axis_ && horizontal_axis_->IsPositiveOnly() && !(x > 0)) return false;
    if (vertical_axis_ && vertical_axis_->IsPositiveOnly() && !(y > 0)) return false;
    return true;
}

double CPlotSeries::XScreenToValue(int screen) const { return horizontal_axis_->ScreenToValue(screen); }

double CPlotSeries::YScreenToValue(int screen) const { return vertical_axis_->ScreenToValue(screen); }

void CPlotSeries::RefreshAutoAxes(bool force) {
    if (!host_) return;
    host_->EnableRefresh(false);
    if (horizontal_axis_) horizontal_axis_->RefreshAutoAxis();
    if (vertical_axis_) vertical_axis_->RefreshAutoAxis();
    if (force) host_->RefreshCtrl();
    host_->EnableRefresh(true);
}

void CPlotSeries::DrawNewPointsIntoChart() {
    if (!host_) return;
    if (host_->IsRefreshDeferred()) {
        // Remembers the refresh that draws these points.
        host_->RefreshCtrl();
    } else if (QImage* image = host_->GetMemoryDC()) {
        QPainter painter;
        if (plot::BeginChartPainter(painter, *image)) DrawNewPoints(&painter);
    }
    host_->Invalidate();
}
