// CTableListCtrl: drawing (the custom-draw stages that row and column traits
// take part in, the list's own cell drawing, the empty-list text), fonts,
// the display hooks and the tooltips.

#include "grid/table_list_ctrl.h"

#include "grid/column_trait.h"
#include "grid/grid_item_store.h"
#include "grid/image_list.h"
#include "grid/row_trait.h"
#include "grid/table_list_ctrl_internal.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

using namespace grid;
using namespace grid::detail;

// ---- fonts ---------------------------------------------------------------------------------------

QFont CTableListCtrl::GetCellFont() const { return fonts_created_ ? cell_font_ : font(); }

void CTableListCtrl::SetCellMargin(double margin) {
    GRID_UI_THREAD();
    const QFont windowFont = font();
    cell_font_ = windowFont;
    QFont scaled = windowFont;
    if (windowFont.pixelSize() > 0)
        scaled.setPixelSize(std::max(1, static_cast<int>(windowFont.pixelSize() * margin)));
    else if (windowFont.pointSizeF() > 0)
        // Point sizes may have fractions: cutting them off would shrink the font at scale 1.
        scaled.setPointSizeF(std::max(1.0, windowFont.pointSizeF() * margin));
    grid_font_ = scaled;
    fonts_created_ = true;
    margin_ = -1.0;
    setFont(grid_font_);
    margin_ = margin;
    header()->setFont(grid_font_);
}

void CTableListCtrl::OnSetFont() {
    if (margin_ >= 0) SetCellMargin(margin_);
    doItemsLayout();
}

// ---- drawing ----------------------------------------------------------------------------------------------

void CTableListCtrl::OnCustomDraw(ListCustomDraw& draw, std::uint32_t& result) {
    result = CDRF_DODEFAULT;
    const int row = draw.dwItemSpec;
    if (draw.dwDrawStage & CDDS_SUBITEM) {
        OnRowTraitCustomDraw(row, draw, result);
        if (result & CDRF_SKIPDEFAULT) return;
        OnCellTraitCustomDraw(row, draw.iSubItem, draw, result);
        if (result & CDRF_SKIPDEFAULT) return;
    }
    switch (draw.dwDrawStage) {
        case CDDS_PREPAINT:
            result |= CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            result |= CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYSUBITEMDRAW;
            OnRowTraitCustomDraw(row, draw, result);
            break;
        case CDDS_ITEMPOSTPAINT:
            OnRowTraitCustomDraw(row, draw, result);
            break;
        default:
            break;
    }
}

void CTableListCtrl::OnRowTraitCustomDraw(int row, ListCustomDraw& draw, std::uint32_t& result) {
    if (CRowTrait* trait = GetRowTrait(row)) trait->OnCustomDraw(*this, draw, result);
}

void CTableListCtrl::OnCellTraitCustomDraw(int row, int column, ListCustomDraw& draw, std::uint32_t& result) {
    CColumnTrait* trait = GetCellColumnTrait(row, column);
    if (!trait) return;
    if (!IsColumnVisible(column)) {
        result |= CDRF_SKIPDEFAULT;
        return;
    }
    trait->OnCustomDraw(*this, draw, result);
}

void CTableListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Drawing runs the traits, which take the grid as it is.
    const_cast<CTableListCtrl*>(this)->DrawRowStages(painter, RowOf(index));
}

void CTableListCtrl::DrawRowStages(QPainter* painter, int row) {
    if (row < 0) return;
    ListCustomDraw draw;
    draw.hdc = painter;
    draw.dwItemSpec = row;
    draw.rc = GetItemRect(row);
    draw.uItemState = (IsRowSelected(row) ? CDIS_SELECTED : 0) | (row == GetFocusRow() ? CDIS_FOCUS : 0);
    // The row under a drag is drawn marked.
    if (GetDragMarks(row) & LVIS_DROPHILITED) draw.uItemState |= CDIS_SELECTED;
    if (row == hot_item_) draw.uItemState |= CDIS_HOT;
    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    std::uint32_t itemResult = CDRF_DODEFAULT;
    OnCustomDraw(draw, itemResult);
    if (itemResult & CDRF_SKIPDEFAULT) return;

    const QRect rowRect = draw.rc;
    const std::uint32_t rowState = draw.uItemState;
    painter->save();
    painter->setFont(font());
    for (int column : GetColumnOrderArray()) {
        QRect cell;
        GetCellRect(row, column, LVIR_BOUNDS, cell);
        draw.iSubItem = column;
        draw.rc = cell;
        draw.uItemState = rowState;
        std::uint32_t cellResult = CDRF_DODEFAULT;
        if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
            draw.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
            OnCustomDraw(draw, cellResult);
        }
        if (!(cellResult & CDRF_SKIPDEFAULT) && cell.width() > 0) DrawCellDefault(painter, draw, row, column);
        if (cellResult & CDRF_NOTIFYPOSTPAINT) {
            draw.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
            std::uint32_t post = CDRF_DODEFAULT;
            OnCustomDraw(draw, post);
        }
    }
    // The list's own focus rectangle, unless the row trait draws one.
    if ((rowState & CDIS_FOCUS) && HasKeyboardFocus()) DrawFocusRect(painter, rowRect);
    if (itemResult & CDRF_NOTIFYPOSTPAINT) {
        draw.dwDrawStage = CDDS_ITEMPOSTPAINT;
        draw.iSubItem = 0;
        draw.rc = rowRect;
        draw.uItemState = rowState;
        std::uint32_t post = CDRF_DODEFAULT;
        OnCustomDraw(draw, post);
    }
    painter->restore();
}

void CTableListCtrl::DrawCellDefault(QPainter* painter, const ListCustomDraw& draw, int row, int column) {
    const QRect cell = draw.rc;
    const QPalette& pal = palette();
    const bool selected = (draw.uItemState & CDIS_SELECTED) && ((ex_style_ & LVS_EX_FULLROWSELECT) || column == 0);
    QColor back = IsRgbColor(draw.clrTextBk) ? ToQColor(draw.clrTextBk) : pal.color(QPalette::Base);
    QColor text = IsRgbColor(draw.clrText) ? ToQColor(draw.clrText) : pal.color(QPalette::Text);
    if (selected && (HasKeyboardFocus() || IsCellEditorOpen())) {
        back = pal.color(QPalette::Active, QPalette::Highlight);
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
    } else if (selected && (style_ & LVS_SHOWSELALWAYS)) {
        back = pal.color(QPalette::Button);
        text = pal.color(QPalette::Text);
    }
    painter->fillRect(cell, back);

    if (column == 0 && (ex_style_ & LVS_EX_CHECKBOXES)) {
        if (const QPixmap* box = state_images_->GetImage(items_->Checked(row) ? 1 : 0))
            painter->drawPixmap(cell.left() + 1, cell.top() + (cell.height() - box->height()) / 2, *box);
    }
    QRect icon;
    if (small_images_ && GetCellRect(row, column, LVIR_ICON, icon)) {
        if (const QPixmap* picture = small_images_->GetImage(items_->Image(row, column)))
            painter->drawPixmap(icon.left(), icon.top() + (icon.height() - picture->height()) / 2, *picture);
    }

    QString value;
    if (IsCellCallback(row, column)) {
        int image = -1;
        FillDisplayInfo(row, column, LVIF_TEXT, value, image);
    } else {
        value = items_->Text(row, column);
    }
    QRect label;
    GetCellRect(row, column, LVIR_LABEL, label);
    const int padding = column == 0 ? kLabelTextPadding : kTextPadding;
    const QRect textRect = label.adjusted(padding, 0, -padding, 0);
    if (!value.isEmpty() && textRect.width() > 0) {
        const int format = items_->ColumnInfo(column).format;
        const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                    : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
        painter->setPen(text);
        const QString shown = painter->fontMetrics().elidedText(value, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }

    if (ex_style_ & LVS_EX_GRIDLINES) {
        painter->setPen(pal.color(QPalette::Midlight));
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }
}

void CTableListCtrl::paintEvent(QPaintEvent* event) { OnPaint(event); }

void CTableListCtrl::OnPaint(QPaintEvent* event) {
    const bool hasRows = items_->RowCount() > 0;
    if (empty_text_shown_ && !empty_markup_text_.isEmpty() && hasRows) {
        empty_text_shown_ = false;
        viewport()->update();
    }
    if (hasRows || empty_markup_text_.isEmpty()) {
        ListCustomDraw draw;
        draw.dwDrawStage = CDDS_PREPAINT;
        std::uint32_t result = CDRF_DODEFAULT;
        OnCustomDraw(draw, result);
        QTreeView::paintEvent(event);
        return;
    }
    empty_text_shown_ = true;
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    painter.fillRect(client, palette().color(QPalette::Base));
    painter.setFont(GetCellFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, empty_markup_text_);
}

// ---- display hooks -------------------------------------------------------------------------------------------

bool CTableListCtrl::FillDisplayInfo(int row, int column, std::uint32_t mask, QString& text, int& image) {
    if (mask & LVIF_TEXT) {
        QString value;
        if (OnDisplayCellText(row, column, value)) text = value;
    }
    if (mask & LVIF_IMAGE) {
        int value = -1;
        image = OnDisplayCellImage(row, column, value) ? value : -1;
    }
    return true;
}

bool CTableListCtrl::OnDisplayCellText(int, int, QString&) { return false; }
bool CTableListCtrl::OnDisplayCellImage(int, int, int&) { return false; }

bool CTableListCtrl::OnDisplayCellTooltip(int row, int column, QString& text) {
    if (row == -1 || column == -1) return false;
    text = GetItemText(row, column);
    return true;
}

bool CTableListCtrl::OnDisplayCellTooltip(const QPoint&) { return true; }

bool CTableListCtrl::OnDisplayHeaderTooltip(int column, QString& text) {
    if (column < 0) return false;
    text = GetColumnHeading(column);
    return true;
}

bool CTableListCtrl::OnDisplayCellColor(int, int, COLORREF&, COLORREF&) { return false; }

bool CTableListCtrl::OnDisplayCellColor(ListCustomDraw& draw) {
    return OnDisplayCellColor(draw.dwItemSpec, draw.iSubItem, draw.clrText, draw.clrTextBk);
}

bool CTableListCtrl::OnDisplayCellFont(int, int, QFont&) { return false; }

bool CTableListCtrl::OnDisplayCellFont(ListCustomDraw& draw, QFont& font) {
    return OnDisplayCellFont(draw.dwItemSpec, draw.iSubItem, font);
}

bool CTableListCtrl::OnDisplayRowColor(int row, COLORREF& text, COLORREF& back) {
    if (model_.GetModelMode() != 1) return false;
    // A list row past the model's rows has no row state: its colours stay.
    if (row < 0 || static_cast<unsigned>(row) >= model_.GetRowCount()) return false;
    const std::string state = model_.GetRowState(static_cast<unsigned>(row));
    if (state.empty()) {
        text = Rgb(0, 0, 0);
        back = Rgb(255, 255, 255);
    } else if (state == "highlight") {
        text = Rgb(200, 5, 5);
        back = Rgb(250, 240, 210);
    }
    return false;
}

bool CTableListCtrl::OnDisplayRowFont(int, QFont&) { return false; }

bool CTableListCtrl::OnOwnerDataDisplayCheckbox(int) {
    viewport()->update();
    return false;
}

void CTableListCtrl::OnOwnerDataToggleCheckBox(int, bool) { viewport()->update(); }

// ---- tooltips ---------------------------------------------------------------------------------------------------

bool CTableListCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) return OnToolTip(static_cast<QHelpEvent*>(event));
    return QTreeView::viewportEvent(event);
}

bool CTableListCtrl::OnToolTip(QHelpEvent* event) {
    const QPoint point = event->pos();
    QString text;
    int row = -1;
    int column = -1;
    if (OnDisplayCellTooltip(point)) {
        CellHitTest(point, row, column);
        if (!OnDisplayCellTooltip(row, column, text)) text.clear();
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QRect cell;
    GetCellRect(row, column, LVIR_BOUNDS, cell);
    QString shown = text.left(kTooltipChars);
    if (tool_tip_max_width_ > 0 && QFontMetrics(QToolTip::font()).horizontalAdvance(shown) > tool_tip_max_width_)
        shown = QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
    QToolTip::showText(event->globalPos(), shown, viewport(), cell);
    return true;
}

bool CTableListCtrl::OnHeaderToolTip(QHelpEvent* event) {
    const int column = header()->logicalIndexAt(event->pos().x());
    QString text;
    if (!OnDisplayHeaderTooltip(column, text) || text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QRect section(header()->sectionViewportPosition(column), 0, header()->sectionSize(column),
                        header()->height());
    QToolTip::showText(event->globalPos(), text.left(kTooltipChars), header()->viewport(), section);
    return true;
}
