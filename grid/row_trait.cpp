#include "grid/row_trait.h"

#include "grid/image_list.h"
#include "grid/table_list_ctrl.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

using namespace grid;

void CRowTrait::OnCustomDraw(CTableListCtrl&, ListCustomDraw&, std::uint32_t&) {}

void CRowTrait::Accept(CRowTraitVisitor& visitor) { visitor.Visit(*this); }

bool CRowTraitText::GetRowTextColor(int row, COLORREF& color) {
    if (alt_row_text_color_ != kColorUnset && row % 2 == 1) {
        color = alt_row_text_color_;
        return true;
    }
    if (row_text_color_ != kColorUnset) {
        color = row_text_color_;
        return true;
    }
    return false;
}

bool CRowTraitText::GetRowBackColor(int row, COLORREF& color) {
    if (alt_row_back_color_ != kColorUnset && row % 2 == 1) {
        color = alt_row_back_color_;
        return true;
    }
    if (row_back_color_ != kColorUnset) {
        color = row_back_color_;
        return true;
    }
    return false;
}

void CRowTraitText::ApplyRowColors(CTableListCtrl& grid, ListCustomDraw& draw, std::uint32_t& result) {
    const int row = draw.dwItemSpec;
    if (GetRowTextColor(row, draw.clrText)) result |= CDRF_NEWFONT;
    if (GetRowBackColor(row, draw.clrTextBk)) result |= CDRF_NEWFONT;
    if (grid.OnDisplayRowColor(row, draw.clrText, draw.clrTextBk)) result |= CDRF_NEWFONT;
}

void CRowTraitText::OnCustomDraw(CTableListCtrl& grid, ListCustomDraw& draw, std::uint32_t& result) {
    const int row = draw.dwItemSpec;
    if (draw.dwDrawStage == CDDS_ITEMPREPAINT) {
        ApplyRowColors(grid, draw, result);
        if (draw.uItemState & CDIS_FOCUS) {
            if (!grid.HasKeyboardFocus()) return;
            if (row == grid.GetFocusRow() &&
                (grid.GetFocusCell() >= 0 || (grid.GetExtendedStyle() & LVS_EX_GRIDLINES))) {
                draw.uItemState &= ~CDIS_FOCUS;
                result |= CDRF_NOTIFYPOSTPAINT;
            }
        }
        return;
    }
    if (draw.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        if (draw.rc.isNull() || row != grid.GetFocusRow() || !grid.HasKeyboardFocus()) return;
        const int b = SM_CXBORDER;
        const int focusCell = grid.GetFocusCell();
        const bool gridLines = grid.GetExtendedStyle() & LVS_EX_GRIDLINES;
        if (focusCell >= 0) {
            QRect rect;
            if (!grid.GetCellRect(row, focusCell, LVIR_BOUNDS, rect)) return;
            const int first = grid.GetFirstVisibleColumn();
            if (focusCell == 0 && focusCell == first)
                rect.setLeft(rect.left() + 2 * b);
            else if (focusCell != first)
                rect.setLeft(rect.left() - b);
            if (gridLines) rect.setBottom(rect.bottom() - b);
            grid.DrawFocusRect(draw.hdc, rect);
        } else if (gridLines) {
            QRect rect = grid.GetItemRect(row);
            rect.setBottom(rect.bottom() - b);
            grid.DrawFocusRect(draw.hdc, rect);
        }
        return;
    }
    if (draw.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        if (invert_cell_selection_ && (draw.uItemState & CDIS_SELECTED) && draw.iSubItem == grid.GetFocusCell() &&
            row == grid.GetFocusRow())
            draw.uItemState &= ~CDIS_SELECTED;
        if (IsRgbColor(draw.clrText) || IsRgbColor(draw.clrTextBk)) {
            draw.clrText = CLR_DEFAULT;
            draw.clrTextBk = CLR_DEFAULT;
            ApplyRowColors(grid, draw, result);
        }
    }
}

void CRowTraitText::Accept(CRowTraitVisitor& visitor) { visitor.Visit(*this); }

void CRowTraitThemed::OnCustomDraw(CTableListCtrl& grid, ListCustomDraw& draw, std::uint32_t& result) {
    const int row = draw.dwItemSpec;
    const int column = draw.iSubItem;
    if (draw.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        result |= CDRF_NOTIFYPOSTPAINT;
    } else if (draw.dwDrawStage == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM) && !draw.rc.isNull() &&
               grid.GetCellImage(row, column) != -1 && grid.GetSmallImageList() && draw.hdc) {
        const QPalette palette = grid.palette();
        std::optional<QColor> color;
        const bool selectedCell = (draw.uItemState & CDIS_SELECTED) && grid.IsRowSelected(row) &&
                                  ((grid.GetExtendedStyle() & LVS_EX_FULLROWSELECT) || column == 0);
        auto unselected = [&]() -> std::optional<QColor> {
            if (IsRgbColor(draw.clrTextBk)) return ToQColor(draw.clrTextBk);
            return std::nullopt;
        };
        if ((grid.GetExtendedStyle() & LVS_EX_TRACKSELECT) && row == grid.GetHotItem()) {
            color = palette.color(QPalette::Link);
        } else if (!selectedCell) {
            color = unselected();
        } else if (!grid.UsingVisualStyle()) {
            if (invert_cell_selection_ && column == grid.GetFocusCell() && row == grid.GetFocusRow())
                color = unselected();
            else if (grid.HasKeyboardFocus() || grid.IsCellEditorOpen())
                color = palette.color(QPalette::Active, QPalette::Highlight);
            else if (grid.GetStyle() & LVS_SHOWSELALWAYS)
                color = palette.color(QPalette::Button);
        }
        if (color) {
            QRect icon;
            QRect bounds;
            if (grid.GetCellRect(row, column, LVIR_ICON, icon) && grid.GetCellRect(row, column, LVIR_BOUNDS, bounds)) {
                if (column == 0 &&
                    (column == grid.GetFirstVisibleColumn() || (grid.GetExtendedStyle() & LVS_EX_CHECKBOXES)))
                    bounds.setLeft(bounds.left() + 2 * SM_CXBORDER);
                const int limit = draw.rc.right();
                bounds.setRight(std::min(icon.right() + 2, limit));
                icon.setRight(std::min(icon.right(), limit));
                draw.hdc->fillRect(bounds, *color);
                const GridImageList* images = grid.GetSmallImageList();
                QPoint at = icon.topLeft();
                if (images->GetImageSize().height() < icon.height())
                    at.setY(icon.top() + (icon.height() - images->GetImageSize().height()) / 2);
                if (const QPixmap* picture = images->GetImage(grid.GetCellImage(row, column)))
                    draw.hdc->drawPixmap(at, *picture);
                if (column == 0 && (grid.GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
                    const GridImageList& states = grid.GetStateImageList();
                    if (const QPixmap* box = states.GetImage(grid.GetCheck(row) ? 1 : 0)) {
                        const int space = icon.left() - bounds.left();
                        const int x = box->width() < space ? bounds.left() + (space - box->width()) / 2 : bounds.left();
                        const int y = bounds.top() + (bounds.height() - box->height()) / 2;
                        draw.hdc->drawPixmap(x, y, *box);
                    }
                }
            }
        }
    }
    CRowTraitText::OnCustomDraw(grid, draw, result);
}

void CRowTraitThemed::Accept(CRowTraitVisitor& visitor) { visitor.Visit(*this); }
