// CPlotCtrl: construction, axes, series, cursors, appearance and the redraw
// bookkeeping.

#include "chart/plot/plot_ctrl.h"

#include "chart/plot/plot_ctrl_access.h"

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
      gradient_colour1_(plot::ButtonFaceColour()),
      gradient_colour2_(plot::ButtonFaceColour()),
      back_colour_(plot::ButtonFaceColour()),
      legend_(std::make_unique<CPlotLegend>(this)),
      title_(std::make_unique<CPlotTitle>(this)) {
    RegisterWindowClass();
    // The chart paints every pixel from its image: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    InstallPlotCtrlAccessibility();
}

CPlotCtrl::~CPlotCtrl() {
    series_.clear();
    cursors_.clear();
    for (auto& axis : axes_) axis.reset();
    legend_.reset();
    title_.reset();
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
    std::unique_ptr<CPlotAxis> old = std::move(axes_[position]);
    axes_[position].reset(axis);
    if (!old || old.get() == axis) {
        (void)old.release();
        return;
    }
    // Series and cursors on the replaced axis keep working on the new one.
    for (auto& [id, series] : series_) {
        if (series->GetHorizontalAxis() == old.get()) {
            series->SetHorizontalAxis(axis);
            axis->RegisterSeries(series.get());
        }
        if (series->GetVerticalAxis() == old.get()) {
            series->SetVerticalAxis(axis);
            axis->RegisterSeries(series.get());
        }
    }
    for (auto& [id, cursor] : cursors_) cursor->ReplaceAxis(old.get(), axis);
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
    all.reserve(series_.size());
    for (const auto& [id, series] : series_) all.push_back(series.get());
    return all;
}

void CPlotCtrl::AddSeries(CPlotSeries* series, bool secondaryHorizontal, bool secondaryVertical) {
    const std::size_t colourIndex = series_.size() % 10;
    CPlotAxis* horizontal = secondaryHorizontal ? GetTopAxis() : GetBottomAxis();
    CPlotAxis* vertical = secondaryVertical ? GetRightAxis() : GetLeftAxis();
    if (!series) return;
    series->SetPlottingRect(plotting_rect_);
    series->SetColor(kDefaultSeriesColours[colourIndex]);
    series->SetHorizontalAxis(horizontal);
    series->SetVerticalAxis(vertical);
    series_[series->GetSeriesId()].reset(series);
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
    const auto it = series_.find(id);
    return it == series_.end() ? nullptr : it->second.get();
}

void CPlotCtrl::RemoveSeries(unsigned id) {
    const auto it = series_.find(id);
    if (it == series_.end()) return;
    std::unique_ptr<CPlotSeries> series = std::move(it->second);
    series_.erase(it);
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
    series_.clear();
    RefreshCtrl();
}

void CPlotCtrl::GoToFirstSeries() {
    if (series_.empty())
        series_enum_next_.reset();
    else
        series_enum_next_ = series_.begin()->first;
}

CPlotSeries* CPlotCtrl::GetNextSeries() {
    if (!series_enum_next_) return nullptr;
    const auto it = series_.lower_bound(*series_enum_next_);
    if (it == series_.end()) {
        series_enum_next_.reset();
        return nullptr;
    }
    // The next call looks from the id after this one, so removing series
    // in between does not disturb the walk.
    if (it->first == ~0u)
        series_enum_next_.reset();
    else
        series_enum_next_ = it->first + 1;
    return it->second.get();
}

// ---- cursors ------------------------------------------------------------------------------

CPlotCrossHairCursor* CPlotCtrl::CreateCrossHairCursor(bool secondaryHorizontal, bool secondaryVertical) {
    auto* cursor = new CPlotCrossHairCursor(this, secondaryHorizontal ? GetTopAxis() : GetBottomAxis(),
                                            secondaryVertical ? GetRightAxis() : GetLeftAxis());
    cursors_[cursor->GetCursorId()].reset(cursor);
    return cursor;
}

CPlotDragLineCursor* CPlotCtrl::CreateDragLineCursor(int position) {
    CPlotAxis* axis = position >= 0 && position <= 3 ? axes_[position].get() : nullptr;
    auto* cursor = new CPlotDragLineCursor(this, axis);
    cursors_[cursor->GetCursorId()].reset(cursor);
    return cursor;
}

void CPlotCtrl::AttachCustomCursor(CPlotCursor* cursor) {
    if (cursor) cursors_[cursor->GetCursorId()].reset(cursor);
}

void CPlotCtrl::RemoveCursor(unsigned id) { cursors_.erase(id); }

void CPlotCtrl::ShowMouseCursor(bool show) {
    mouse_cursor_shown_ = show;
    if (!show) setCursor(Qt::BlankCursor);
}

// ---- appearance ------------------------------------------------------------------------------

void CPlotCtrl::SetBackColor(const QColor& colour) {
    back_colour_ = colour;
    back_gradient_ = false;
    RefreshCtrl();
}

void CPlotCtrl::SetBorderColor(const QColor& colour) {
    border_colour_ = colour;
    RefreshCtrl();
}

void CPlotCtrl::SetBackGradient(const QColor& colour1, const QColor& colour2, int kind) {
    back_gradient_ = true;
    gradient_colour1_ = colour1;
    gradient_colour2_ = colour2;
    gradient_kind_ = kind;
    RefreshCtrl();
}

// ---- redrawing ------------------------------------------------------------------------------

void CPlotCtrl::RefreshCtrl() {
    if (!HasWindow()) return;
    if (refresh_counter_ < 1) {
        refresh_pending_ = true;
        return;
    }
    if (RedrawImage()) redraw_on_paint_ = false;
    update();
}

void CPlotCtrl::EnableRefresh(bool enable) {
    refresh_counter_ += enable ? 1 : -1;
    if (refresh_counter_ > 0 && refresh_pending_) {
        refresh_pending_ = false;
        RefreshCtrl();
    }
}

void CPlotCtrl::UndoPanZoom() {
    EnableRefresh(false);
    for (int position : {BottomAxis, LeftAxis, TopAxis, RightAxis})
        if (axes_[position]) axes_[position]->UndoZoom();
    EnableRefresh(true);
}

void CPlotCtrl::RefreshScreenAutoAxes() {
    for (auto& axis : axes_)
        if (axis) axis->RefreshScreenAutoAxis();
}
