#include "chart/plot/series/plot_series.h"

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"

#include <QImage>
#include <QPainter>

std::atomic<unsigned> CPlotSeries::s_NextSeriesId{0};

CPlotSeries::CPlotSeries(PlotHost* parent) : m_pParentCtrl(parent), m_SeriesId(s_NextSeriesId.fetch_add(1)) {}

CPlotSeries::~CPlotSeries() {
    if (m_pHorizontalAxis) m_pHorizontalAxis->UnregisterSeries(this);
    if (m_pVerticalAxis) m_pVerticalAxis->UnregisterSeries(this);
}

void CPlotSeries::RefreshParent() {
    if (m_pParentCtrl) m_pParentCtrl->RefreshCtrl();
}

void CPlotSeries::SetName(const QString& name) {
    m_Name = name;
    RefreshParent();
}

void CPlotSeries::SetVisible(bool visible) {
    m_Visible = visible;
    RefreshParent();
}

void CPlotSeries::SetColor(const QColor& colour) {
    m_Colour = colour;
    RefreshParent();
}

void CPlotSeries::SetShadowColor(const QColor& colour) {
    m_ShadowColour = colour;
    RefreshParent();
}

void CPlotSeries::EnableShadow(bool shadow) {
    m_Shadow = shadow;
    RefreshParent();
}

void CPlotSeries::SetShadowDepth(int depth) {
    m_ShadowDepth = depth;
    RefreshParent();
}

void CPlotSeries::ValueToScreen(double x, double y, plot::PlotPoint& out) const {
    out.x = m_pHorizontalAxis->ValueToScreen(x);
    out.y = m_pVerticalAxis->ValueToScreen(y);
}

bool CPlotSeries::IsOnScale(double x, double y) const {
    if (m_pHorizontalAxis && m_pHorizontalAxis->IsPositiveOnly() && !(x > 0)) return false;
    if (m_pVerticalAxis && m_pVerticalAxis->IsPositiveOnly() && !(y > 0)) return false;
    return true;
}

double CPlotSeries::XScreenToValue(int screen) const { return m_pHorizontalAxis->ScreenToValue(screen); }

double CPlotSeries::YScreenToValue(int screen) const { return m_pVerticalAxis->ScreenToValue(screen); }

void CPlotSeries::RefreshAutoAxes(bool force) {
    if (!m_pParentCtrl) return;
    m_pParentCtrl->EnableRefresh(false);
    if (m_pHorizontalAxis) m_pHorizontalAxis->RefreshAutoAxis();
    if (m_pVerticalAxis) m_pVerticalAxis->RefreshAutoAxis();
    if (force) m_pParentCtrl->RefreshCtrl();
    m_pParentCtrl->EnableRefresh(true);
}

void CPlotSeries::DrawNewPointsIntoChart() {
    if (!m_pParentCtrl) return;
    if (m_pParentCtrl->IsRefreshDeferred()) {
        // Remembers the refresh that draws these points.
        m_pParentCtrl->RefreshCtrl();
    } else if (QImage* image = m_pParentCtrl->GetMemoryDC()) {
        QPainter painter;
        if (plot::BeginChartPainter(painter, *image)) DrawNewPoints(&painter);
    }
    m_pParentCtrl->Invalidate();
}
