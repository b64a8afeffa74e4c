#include "chart/plot/axes/plot_axis.h"

#include "chart/plot/axes/plot_grid.h"
#include "chart/plot/axes/plot_scroll_bar.h"
#include "chart/plot/plot_host.h"

#include <algorithm>
#include <cmath>
#include <limits>

using plot::PlotRect;

namespace {

// Scroll steps stay in a range that an int and the bar can hold.
constexpr double kMaxScrollSteps = 1 << 24;

}  // namespace

CPlotAxis::CPlotAxis() : m_pGrid(std::make_unique<CPlotGrid>()), m_pLabel(std::make_unique<CPlotAxisLabel>()) {}

CPlotAxis::~CPlotAxis() { delete m_pScrollBar; }

void CPlotAxis::RefreshParent() {
    if (m_pParent) m_pParent->RefreshCtrl();
}

// ---- mapping --------------------------------------------------------------------

void CPlotAxis::SetDiscrete(bool discrete) {
    m_Discrete = discrete;
    RefreshParent();
}

double CPlotAxis::ScreenToValue(int screen) const { return Mapping().ScreenToValue(screen); }

int CPlotAxis::ValueToScreenStandard(double value) const { return Mapping().ValueToScreen(value); }

int CPlotAxis::ValueToScreen(double value) const {
    if (m_Min == m_Max) return Mapping().Middle();
    return m_Discrete ? ValueToScreenDiscrete(value) : ValueToScreenStandard(value);
}

int CPlotAxis::GetPosition() const {
    if (m_Horizontal) return m_Secondary ? 0 : 100;
    return m_Secondary ? 100 : 0;
}

// ---- range ----------------------------------------------------------------------

void CPlotAxis::SetMinMax(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    m_Min = m_UnzoomMin = min;
    m_Max = m_UnzoomMax = max;
    RefreshScrollBar();
    RefreshParent();
}

void CPlotAxis::SetAutomatic(bool automatic) {
    if (automatic) {
        m_AutoMode = FullAutomatic;
        m_Min = m_Max = 0;
    } else {
        m_AutoMode = NotAutomatic;
    }
    RefreshAutoAxis();
}

void CPlotAxis::SetAutomaticMode(AxisAutoMode mode) {
    m_AutoMode = mode;
    if (mode != NotAutomatic) m_Min = m_Max = 0;
    RefreshAutoAxis();
}

void CPlotAxis::UndoZoom() { SetMinMax(m_UnzoomMin, m_UnzoomMax); }

void CPlotAxis::SetZoomMinMax(double min, double max) {
    if (!m_PanZoomEnabled || m_Min == m_Max) return;
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    m_Min = min;
    m_Max = max - min < m_ZoomLimit ? min + m_ZoomLimit : max;
    RefreshScrollBar();
}

void CPlotAxis::PanAxis(int screenStart, int screenEnd) {
    const double delta = ScreenToValue(screenStart) - ScreenToValue(screenEnd);
    SetZoomMinMax(m_Min + delta, m_Max + delta);
}

void CPlotAxis::GetScrollbarSteps(int& steps, int& current) const {
    double s0 = 0, s1 = 0;
    GetSeriesMinMax(s0, s1);
    if (m_Max - m_Min == 0 || s1 - s0 == 0) {
        steps = 1;
        current = 1;
        return;
    }
    const double step = (m_Max - m_Min) / 10;
    const double n = std::ceil((s1 - s0) / step);
    const double c = n * (m_Min - s0) / (s1 - s0);
    // Computed in double and bounded before they become ints.
    steps = std::isfinite(n) ? static_cast<int>(std::clamp(n, 1.0, kMaxScrollSteps)) : 1;
    current = std::isfinite(c) ? static_cast<int>(std::clamp(c, -kMaxScrollSteps, kMaxScrollSteps)) : 0;
}

void CPlotAxis::SetAxisToScrollStep(int previous, int next, bool scrollInverted) {
    const double delta = (double(next) - previous) * (m_Max - m_Min) / 10;
    if (scrollInverted)
        SetZoomMinMax(m_Min - delta, m_Max - delta);
    else
        SetZoomMinMax(m_Min + delta, m_Max + delta);
    if (m_pParent) m_pParent->RefreshScreenAutoAxes();
}

void CPlotAxis::GetSeriesMinMax(double& min, double& max) const {
    min = max = 0;
    if (m_RelatedSeries.empty()) return;
    auto range = [this](AxisSeries* s, double& lo, double& hi) {
        return m_Horizontal ? s->GetSeriesXMinMax(lo, hi) : s->GetSeriesYMinMax(lo, hi);
    };
    range(m_RelatedSeries.front(), min, max);
    for (AxisSeries* s : m_RelatedSeries) {
        double lo = 0, hi = 0;
        if (!range(s, lo, hi)) continue;
        min = std::min(min, lo);
        max = std::max(max, hi);
    }
}

void CPlotAxis::GetSeriesScreenMinMax(double& min, double& max) const {
    min = max = 0;
    if (m_RelatedSeries.empty()) return;
    auto range = [this](AxisSeries* s, double& lo, double& hi) {
        return m_Horizontal ? s->GetVisibleXMinMax(lo, hi) : s->GetVisibleYMinMax(lo, hi);
    };
    range(m_RelatedSeries.front(), min, max);
    for (AxisSeries* s : m_RelatedSeries) {
        double lo = 0, hi = 0;
        if (!range(s, lo, hi)) continue;
        min = std::min(min, lo);
        max = std::max(max, hi);
    }
}

void CPlotAxis::RefreshAutoAxis() {
    RefreshScrollBar();
    if (m_AutoMode == NotAutomatic) return;
    double min = 0, max = 0;
    if (m_AutoMode == FullAutomatic)
        GetSeriesMinMax(min, max);
    else
        GetSeriesScreenMinMax(min, max);
    if (max != m_Max || min != m_Min) SetMinMax(min, max);
}

void CPlotAxis::RefreshScreenAutoAxis() {
    RefreshScrollBar();
    if (m_AutoMode == ScreenAutomatic) RefreshAutoAxis();
}

void CPlotAxis::RegisterSeries(AxisSeries* series) {
    if (std::find(m_RelatedSeries.begin(), m_RelatedSeries.end(), series) == m_RelatedSeries.end())
        m_RelatedSeries.push_back(series);
}

void CPlotAxis::UnregisterSeries(AxisSeries* series) {
    const auto it = std::find(m_RelatedSeries.begin(), m_RelatedSeries.end(), series);
    if (it != m_RelatedSeries.end()) m_RelatedSeries.erase(it);
}

// ---- appearance -------------------------------------------------------------------

void CPlotAxis::SetInverted(bool inverted) {
    m_Inverted = inverted;
    RefreshScrollBar();
    RefreshParent();
}

void CPlotAxis::SetVisible(bool visible) {
    m_Visible = visible;
    RefreshParent();
}

void CPlotAxis::SetAxisColor(const QColor& colour) {
    m_AxisColor = colour;
    RefreshParent();
}

void CPlotAxis::SetTextColor(const QColor& colour) {
    m_TextColor = colour;
    RefreshParent();
}

void CPlotAxis::SetFont(int pointSize, const QString& faceName) {
    m_FontSize = pointSize;
    m_FontFace = faceName;
    RefreshParent();
}

void CPlotAxis::SetMarginSize(bool automatic, int size) {
    m_AutoMargin = automatic;
    m_MarginSize = size;
    RefreshParent();
}

void CPlotAxis::EnableScrollBar(bool enabled) {
    if (!m_pScrollBar) return;
    m_pScrollBar->SetEnabled(enabled);
    m_pScrollBar->setVisible(enabled);
}

void CPlotAxis::SetAutoHideScrollBar(bool autoHide) {
    if (m_pScrollBar) m_pScrollBar->SetAutoHide(autoHide);
}

bool CPlotAxis::GetAutoHideScrollBar() const { return m_pScrollBar ? m_pScrollBar->GetAutoHide() : false; }

// ---- used by the chart --------------------------------------------------------------

void CPlotAxis::SetParent(PlotHost* parent) {
    m_pParent = parent;
    m_pGrid->SetParent(parent);
    m_pLabel->SetParent(parent);
}

void CPlotAxis::SetHorizontal(bool horizontal) {
    m_Horizontal = horizontal;
    m_pGrid->SetHorizontal(horizontal);
    m_pLabel->SetHorizontal(horizontal);
}

void CPlotAxis::CreateScrollBar() {
    if (!m_pParent) return;
    delete m_pScrollBar;
    m_pScrollBar = new CPlotScrollBar(this);
    m_pScrollBar->CreateScrollBar(m_pParent->GetPlottingRect());
}

void CPlotAxis::RefreshScrollBar() {
    if (m_pScrollBar) m_pScrollBar->Refresh();
}

void CPlotAxis::PlaceScrollBar() {
    if (!m_pScrollBar || !m_pParent) return;
    PlotRect q = m_pParent->GetPlottingRect();
    q.left += 1;
    q.top += 1;
    const int height = m_pScrollBar->height();
    const int width = m_pScrollBar->width();
    if (m_Horizontal) {
        if (m_Secondary)
            q.bottom = q.top + height;
        else
            q.top = q.bottom - height;
    } else {
        if (m_Secondary)
            q.left = q.right - width;
        else
            q.right = q.left + width;
    }
    m_pScrollBar->setGeometry(q.left, q.top, std::max(0, q.Width()), std::max(0, q.Height()));
    m_pScrollBar->update();
}

void CPlotAxis::SetAxisSize(const PlotRect& chart, const PlotRect& plotting) {
    if (m_Horizontal) {
        m_StartPos = plotting.left;
        m_EndPos = plotting.right;
    } else {
        m_StartPos = plotting.bottom;
        m_EndPos = plotting.top;
    }
    m_AxisRect = chart;
    if (m_Horizontal) {
        if (m_Secondary)
            m_AxisRect.bottom = plotting.top;
        else
            m_AxisRect.top = plotting.bottom;
    } else {
        if (m_Secondary)
            m_AxisRect.left = plotting.right;
        else
            m_AxisRect.right = plotting.left;
    }
}

void CPlotAxis::RecalcTicks() {
    if (m_AutoTicks) RefreshTickIncrement();
    RefreshFirstTick();
}
