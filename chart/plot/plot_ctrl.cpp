// CPlotCtrl: construction, axes, series, cursors, appearance and the redraw
// bookkeeping.

#include "chart/plot/plot_ctrl.h"

#include "chart/plot/axes/plot_scroll_bar.h"
#include "chart/plot/decor/plot_paint.h"

#include <QCursor>

namespace {

// The colour a new series gets, by the number of series before it.
const QColor kDefaultSeriesColours[10] = {
    QColor(255, 0, 0),   QColor(0, 150, 0),   QColor(0, 0, 255),   QColor(255, 255, 0), QColor(0, 255, 255),
    QColor(255, 128, 0), QColor(128, 0, 128), QColor(128, 128, 0), QColor(255, 0, 255), QColor(64, 128, 128),
};

}  // namespace

CPlotCtrl::CPlotCtrl(QWidget* parent)
    : QWidget(parent),
      m_GradientColour1(plot::ButtonFaceColour()),
      m_GradientColour2(plot::ButtonFaceColour()),
      m_BackColour(plot::ButtonFaceColour()),
      m_pLegend(std::make_unique<CPlotLegend>(this)),
      m_pTitle(std::make_unique<CPlotTitle>(this)) {
    RegisterWindowClass();
    // The chart paints every pixel from its image: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

CPlotCtrl::~CPlotCtrl() {
    m_Series.clear();
    m_Cursors.clear();
    for (auto& axis : m_Axes) axis.reset();
    m_pLegend.reset();
    m_pTitle.reset();
}

bool CPlotCtrl::Create(QWidget* parent, const QRect& rect, int controlId) {
    setParent(parent);
    setGeometry(rect);
    setObjectName(QString::number(controlId));
    show();
    RefreshCtrl();
    return true;
}

bool CPlotCtrl::HasWindow() const { return testAttribute(Qt::WA_WState_Created); }

// ---- axes ------------------------------------------------------------------------------

CPlotStandardAxis* CPlotCtrl::CreateStandardAxis(int position) {
    auto* axis = new CPlotStandardAxis;
    AttachCustomAxis(axis, position);
    return axis;
}

CPlotLogarithmicAxis* CPlotCtrl::CreateLogarithmicAxis(int position) {
    auto* axis = new CPlotLogarithmicAxis;
    AttachCustomAxis(axis, position);
    return axis;
}

CPlotDateTimeAxis* CPlotCtrl::CreateDateTimeAxis(int position) {
    auto* axis = new CPlotDateTimeAxis;
    AttachCustomAxis(axis, position);
    return axis;
}

void CPlotCtrl::AttachCustomAxis(CPlotAxis* axis, int position) {
    if (!axis || position < 0 || position > 3) return;
    axis->SetParent(this);
    axis->SetSecondary(position >= RightAxis);
    axis->SetHorizontal(position == BottomAxis || position == TopAxis);
    axis->CreateScrollBar();
    std::unique_ptr<CPlotAxis> old = std::move(m_Axes[position]);
    m_Axes[position].reset(axis);
    if (!old || old.get() == axis) {
        (void)old.release();
        return;
    }
    // Series and cursors on the replaced axis keep working on the new one.
    for (auto& [id, series] : m_Series) {
        if (series->GetHorizontalAxis() == old.get()) {
            series->SetHorizontalAxis(axis);
            axis->RegisterSeries(series.get());
        }
        if (series->GetVerticalAxis() == old.get()) {
            series->SetVerticalAxis(axis);
            axis->RegisterSeries(series.get());
        }
    }
    for (auto& [id, cursor] : m_Cursors) cursor->ReplaceAxis(old.get(), axis);
}

// ---- series ------------------------------------------------------------------------------

CPlotLineSeries* CPlotCtrl::CreateLineSeries(bool secondaryHorizontal, bool secondaryVertical) {
    auto* series = new CPlotLineSeries(this);
    AddSeries(series, secondaryHorizontal, secondaryVertical);
    return series;
}

namespace {

template <typename S>
S* MakeSeries(CPlotCtrl* chart, bool secondaryHorizontal, bool secondaryVertical) {
    auto* series = new S(chart);
    chart->AddSeries(series, secondaryHorizontal, secondaryVertical);
    return series;
}

}  // namespace

CPlotPointsSeries* CPlotCtrl::CreatePointsSeries(bool secondaryHorizontal, bool secondaryVertical) {
    return MakeSeries<CPlotPointsSeries>(this, secondaryHorizontal, secondaryVertical);
}

CPlotSurfaceSeries* CPlotCtrl::CreateSurfaceSeries(bool secondaryHorizontal, bool secondaryVertical) {
    return MakeSeries<CPlotSurfaceSeries>(this, secondaryHorizontal, secondaryVertical);
}

CPlotBarSeries* CPlotCtrl::CreateBarSeries(bool secondaryHorizontal, bool secondaryVertical) {
    return MakeSeries<CPlotBarSeries>(this, secondaryHorizontal, secondaryVertical);
}

CPlotCandlestickSeries* CPlotCtrl::CreateCandlestickSeries(bool secondaryHorizontal, bool secondaryVertical) {
    return MakeSeries<CPlotCandlestickSeries>(this, secondaryHorizontal, secondaryVertical);
}

CPlotGanttSeries* CPlotCtrl::CreateGanttSeries(bool secondaryHorizontal, bool secondaryVertical) {
    return MakeSeries<CPlotGanttSeries>(this, secondaryHorizontal, secondaryVertical);
}

std::vector<CPlotSeries*> CPlotCtrl::GetAllSeries() const {
    std::vector<CPlotSeries*> all;
    all.reserve(m_Series.size());
    for (const auto& [id, series] : m_Series) all.push_back(series.get());
    return all;
}

void CPlotCtrl::AddSeries(CPlotSeries* series, bool secondaryHorizontal, bool secondaryVertical) {
    const std::size_t colourIndex = m_Series.size() % 10;
    CPlotAxis* horizontal = secondaryHorizontal ? GetTopAxis() : GetBottomAxis();
    CPlotAxis* vertical = secondaryVertical ? GetRightAxis() : GetLeftAxis();
    if (!series) return;
    series->SetPlottingRect(m_PlottingRect);
    series->SetColor(kDefaultSeriesColours[colourIndex]);
    series->SetHorizontalAxis(horizontal);
    series->SetVerticalAxis(vertical);
    m_Series[series->GetSeriesId()].reset(series);
    EnableRefresh(false);
    if (vertical) {
        vertical->RegisterSeries(series);
        vertical->RefreshAutoAxis();
    }
    if (horizontal) {
        horizontal->RegisterSeries(series);
        horizontal->RefreshAutoAxis();
    }
    RefreshCtrl();
    EnableRefresh(true);
}

CPlotSeries* CPlotCtrl::GetSeries(unsigned id) const {
    const auto it = m_Series.find(id);
    return it == m_Series.end() ? nullptr : it->second.get();
}

void CPlotCtrl::RemoveSeries(unsigned id) {
    const auto it = m_Series.find(id);
    if (it == m_Series.end()) return;
    std::unique_ptr<CPlotSeries> series = std::move(it->second);
    m_Series.erase(it);
    EnableRefresh(false);
    CPlotAxis* vertical = series->GetVerticalAxis();
    CPlotAxis* horizontal = series->GetHorizontalAxis();
    if (vertical) vertical->UnregisterSeries(series.get());
    if (horizontal) horizontal->UnregisterSeries(series.get());
    if (vertical) vertical->RefreshAutoAxis();
    if (horizontal) horizontal->RefreshAutoAxis();
    series.reset();
    RefreshCtrl();
    EnableRefresh(true);
}

void CPlotCtrl::RemoveAllSeries() {
    m_Series.clear();
    RefreshCtrl();
}

void CPlotCtrl::GoToFirstSeries() {
    if (m_Series.empty())
        m_SeriesEnumNext.reset();
    else
        m_SeriesEnumNext = m_Series.begin()->first;
}

CPlotSeries* CPlotCtrl::GetNextSeries() {
    if (!m_SeriesEnumNext) return nullptr;
    const auto it = m_Series.lower_bound(*m_SeriesEnumNext);
    if (it == m_Series.end()) {
        m_SeriesEnumNext.reset();
        return nullptr;
    }
    // The next call looks from the id after this one, so removing series
    // in between does not disturb the walk.
    if (it->first == ~0u)
        m_SeriesEnumNext.reset();
    else
        m_SeriesEnumNext = it->first + 1;
    return it->second.get();
}

// ---- cursors ------------------------------------------------------------------------------

CPlotCrossHairCursor* CPlotCtrl::CreateCrossHairCursor(bool secondaryHorizontal, bool secondaryVertical) {
    auto* cursor = new CPlotCrossHairCursor(this, secondaryHorizontal ? GetTopAxis() : GetBottomAxis(),
                                            secondaryVertical ? GetRightAxis() : GetLeftAxis());
    m_Cursors[cursor->GetCursorId()].reset(cursor);
    return cursor;
}

CPlotDragLineCursor* CPlotCtrl::CreateDragLineCursor(int position) {
    CPlotAxis* axis = position >= 0 && position <= 3 ? m_Axes[position].get() : nullptr;
    auto* cursor = new CPlotDragLineCursor(this, axis);
    m_Cursors[cursor->GetCursorId()].reset(cursor);
    return cursor;
}

void CPlotCtrl::AttachCustomCursor(CPlotCursor* cursor) {
    if (cursor) m_Cursors[cursor->GetCursorId()].reset(cursor);
}

void CPlotCtrl::RemoveCursor(unsigned id) { m_Cursors.erase(id); }

void CPlotCtrl::ShowMouseCursor(bool show) {
    m_MouseCursorShown = show;
    if (!show) setCursor(Qt::BlankCursor);
}

// ---- appearance ------------------------------------------------------------------------------

void CPlotCtrl::SetBackColor(const QColor& colour) {
    m_BackColour = colour;
    m_BackGradient = false;
    RefreshCtrl();
}

void CPlotCtrl::SetBorderColor(const QColor& colour) {
    m_BorderColour = colour;
    RefreshCtrl();
}

void CPlotCtrl::SetBackGradient(const QColor& colour1, const QColor& colour2, int kind) {
    m_BackGradient = true;
    m_GradientColour1 = colour1;
    m_GradientColour2 = colour2;
    m_GradientKind = kind;
    RefreshCtrl();
}

// ---- redrawing ------------------------------------------------------------------------------

void CPlotCtrl::RefreshCtrl() {
    if (!HasWindow()) return;
    if (m_RefreshCounter < 1) {
        m_RefreshPending = true;
        return;
    }
    if (RedrawImage()) m_RedrawOnPaint = false;
    update();
}

void CPlotCtrl::EnableRefresh(bool enable) {
    m_RefreshCounter += enable ? 1 : -1;
    if (m_RefreshCounter > 0 && m_RefreshPending) {
        m_RefreshPending = false;
        RefreshCtrl();
    }
}

void CPlotCtrl::UndoPanZoom() {
    EnableRefresh(false);
    for (int position : {BottomAxis, LeftAxis, TopAxis, RightAxis})
        if (m_Axes[position]) m_Axes[position]->UndoZoom();
    EnableRefresh(true);
}

void CPlotCtrl::RefreshScreenAutoAxes() {
    for (auto& axis : m_Axes)
        if (axis) axis->RefreshScreenAutoAxis();
}
