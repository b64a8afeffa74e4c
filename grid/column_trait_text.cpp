#include "grid/column_trait_text.h"

#include "grid/decimal_text.h"
#include "grid/table_list_ctrl.h"

#include <QFontMetrics>
#include <QPainter>

using namespace grid;

void CColumnTraitText::OnCustomDraw(CTableListCtrl& grid, ListCustomDraw& draw, std::uint32_t& result) {
    if (draw.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        saved_text_color_ = draw.clrText;
        saved_back_color_ = draw.clrTextBk;
        if (GetCellTextColor(draw, draw.clrText)) result |= CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
        if (GetCellBackColor(draw, draw.clrTextBk)) result |= CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
        if (grid.OnDisplayCellColor(draw)) result |= CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;

        QFont font;
        const bool haveFont = grid.OnDisplayCellFont(draw, font) || OnCellFont(draw, font) ||
                              grid.OnDisplayRowFont(draw.dwItemSpec, font);
        if (!haveFont) return;
        if (draw.hdc) {
            previous_font_ = draw.hdc->font();
            draw.hdc->setFont(font);
        }
        result |= CDRF_NOTIFYPOSTPAINT | CDRF_NEWFONT;
        return;
    }
    if (draw.dwDrawStage == (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM)) {
        if (previous_font_) {
            if (draw.hdc) draw.hdc->setFont(*previous_font_);
            previous_font_.reset();
        }
        draw.clrText = saved_text_color_;
        draw.clrTextBk = saved_back_color_;
        result |= CDRF_NEWFONT;
    }
}

int CColumnTraitText::OnSortRows(const QString& first, const QString& second, bool ascending) {
    if (sort_format_number_) {
        // Three-way: a difference of two parsed values could overflow.
        const std::int64_t a = ParseDecimal(first);
        const std::int64_t b = ParseDecimal(second);
        const int order = a < b ? -1 : (a > b ? 1 : 0);
        return ascending ? order : -order;
    }
    const int order =
        ascending ? first.compare(second, Qt::CaseInsensitive) : second.compare(first, Qt::CaseInsensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void CColumnTraitText::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

bool CColumnTraitText::OnCellFont(ListCustomDraw&, QFont&) { return false; }

bool CColumnTraitText::GetCellTextColor(ListCustomDraw&, COLORREF& color) {
    if (text_color_ == kColorUnset) return false;
    color = text_color_;
    return true;
}

bool CColumnTraitText::GetCellBackColor(ListCustomDraw&, COLORREF& color) {
    if (back_color_ == kColorUnset) return false;
    color = back_color_;
    return true;
}

int CColumnTraitText::GetCellFontHeight(CTableListCtrl& grid) {
    const QFontMetrics metrics(grid.GetCellFont());
    return metrics.boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral(u"yjp土")).height();
}

QRect CColumnTraitText::GetCellEditRect(CTableListCtrl& grid, int row, int column) {
    QRect rect;
    grid.GetCellRect(row, column, LVIR_LABEL, rect);
    // The rectangle's right and bottom edges are exclusive.
    int left = rect.left();
    int top = rect.top();
    int right = rect.left() + rect.width();
    int bottom = rect.top() + rect.height();

    if (grid.GetExtendedStyle() & LVS_EX_GRIDLINES) bottom -= SM_CXBORDER;

    const bool hasImageList = grid.GetSmallImageList() != nullptr;
    if ((column == 0 && hasImageList) || (column > 0 && (grid.GetExtendedStyle() & LVS_EX_SUBITEMIMAGES) &&
                                          hasImageList && grid.GetCellImage(row, column) != -1)) {
        left += SM_CXBORDER;
    } else if (column != grid.GetFirstVisibleColumn()) {
        left -= SM_CXBORDER;
    }

    const int height = GetCellFontHeight(grid) + 2 * SM_CXEDGE;
    if (bottom - top < height) bottom = top + height;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
