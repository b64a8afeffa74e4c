// CPlotCtrl: the keyboard (the cursors moved by keys, the focus mark) and
// what the accessibility interface reads and is told.

#include "chart/plot/cursors/plot_cursor.h"
#include "chart/plot/geometry/chart_summary.h"
#include "chart/plot/geometry/cursor_keys.h"
#include "chart/plot/plot_ctrl.h"
#include "chart/plot/plot_ctrl_access.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

using plot::PlotPoint;

void CPlotCtrl::keyPressEvent(QKeyEvent* event) {
    std::optional<plot::CursorKey> key;
    switch (event->key()) {
        case Qt::Key_Left:
            key = plot::CursorKey::Left;
            break;
        case Qt::Key_Right:
            key = plot::CursorKey::Right;
            break;
        case Qt::Key_Home:
            key = plot::CursorKey::Home;
            break;
        case Qt::Key_End:
            key = plot::CursorKey::End;
            break;
        default:
            break;
    }
    if (!key || cursors_.empty() || plotting_rect_.right <= plotting_rect_.left) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool large = (event->modifiers() & Qt::ShiftModifier) != 0;
    const int from = cursor_point_ ? cursor_point_->x : (plotting_rect_.left + plotting_rect_.right) / 2;
    MoveCursorsToColumn(plot::CursorColumnAfterKey(from, *key, large, plotting_rect_.left, plotting_rect_.right));
    event->accept();
}

void CPlotCtrl::MoveCursorsToColumn(int x) {
    if (plotting_rect_.right <= plotting_rect_.left || plotting_rect_.bottom <= plotting_rect_.top) return;
    // The horizontal line stays where the cursor was, or runs through the
    // middle of the plotting rectangle.
    const int y = cursor_point_ && cursor_point_->y >= plotting_rect_.top && cursor_point_->y < plotting_rect_.bottom
                      ? cursor_point_->y
                      : (plotting_rect_.top + plotting_rect_.bottom) / 2;
    const PlotPoint point{std::clamp(x, plotting_rect_.left, plotting_rect_.right - 1), y};
    cursor_point_ = point;
    for (auto& [id, cursor] : cursors_) cursor->OnMouseMove(point);
    update();
    AnnounceReadout();
}

void CPlotCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CPlotCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CPlotCtrl::DrawFocusMark(QPainter* painter) const {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = back_colour_;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, this);
    // The style's mark may be faint on a dark chart: a dotted line in the
    // opposite lightness goes with it.
    QPen pen(back_colour_.lightness() < 128 ? Qt::white : Qt::black, 1, Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect().adjusted(0, 0, -1, -1));
}

QString CPlotCtrl::ReadoutText() const {
    if (readout_provider_) return readout_provider_();
    for (const auto& [id, cursor] : cursors_) {
        const auto* cross = dynamic_cast<const CPlotCrossHairCursor*>(cursor.get());
        if (cross == nullptr || !cursor_point_) continue;
        std::optional<double> x, y;
        if (cross->GetHorizontalAxis()) x = cross->GetHorizontalAxis()->ScreenToValue(cross->GetScreenX());
        if (cross->GetVerticalAxis()) y = cross->GetVerticalAxis()->ScreenToValue(cross->GetScreenY());
        return QString::fromStdString(plot::DescribeCursor(x, y, language_));
    }
    return {};
}

QString CPlotCtrl::TracesDescription() const {
    plot::ChartSummary summary;
    for (const auto& [id, series] : series_) {
        summary.trace_names.push_back(series->GetName().toStdString());
        double min = 0, max = 0;
        if (series->GetSeriesXMinMax(min, max)) {
            if (!summary.time) summary.time = plot::ValueRange{min, max};
            summary.time->min = std::min(summary.time->min, min);
            summary.time->max = std::max(summary.time->max, max);
        }
        if (series->GetSeriesYMinMax(min, max)) {
            if (!summary.values) summary.values = plot::ValueRange{min, max};
            summary.values->min = std::min(summary.values->min, min);
            summary.values->max = std::max(summary.values->max, max);
        }
    }
    return QString::fromStdString(plot::DescribeChart(summary, language_));
}

void CPlotCtrl::AnnounceReadout() {
    const QString text = ReadoutText();
    if (text == announced_readout_) return;
    const QString before = announced_readout_;
    announced_readout_ = text;
    AnnouncePlotCtrlText(this, before, text);
}
