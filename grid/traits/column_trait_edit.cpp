#include "grid/traits/column_trait_edit.h"

#include "grid/table_list_ctrl.h"
#include "grid/traits/cell_editor_multiline_text.h"
#include "grid/traits/cell_editor_text.h"

using namespace grid;

namespace {

// The text margins (left, right) of an editor in a cell.
std::pair<int, int> EditMargins(CTableListCtrl& grid, int column, std::uint32_t style) {
    if (column == 0 && grid.GetSmallImageList()) return {0, 0};
    if (column == 0 && ((grid.GetExtendedStyle() & LVS_EX_CHECKBOXES) || grid.GetFirstVisibleColumn() != 0))
        return {1, 0};
    if (style & ES_CENTER) return {0, 0};
    if (style & ES_RIGHT) return {0, 7};
    return {4, 0};
}

}  // namespace

CColumnTraitEdit::~CColumnTraitEdit() = default;

void CColumnTraitEdit::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

QWidget* CColumnTraitEdit::OnEditBegin(CTableListCtrl& grid, int row, int column) {
    const QRect rect = GetCellEditRect(grid, row, column);
    std::uint32_t style = edit_style_;
    const int format = grid.GetColumnFormat(column);
    if (format == LVCFMT_CENTER)
        style |= ES_CENTER;
    else if (format == LVCFMT_RIGHT)
        style |= ES_RIGHT;
    QWidget* editor = CreateEditor(grid, row, column, style, rect);
    if (!editor) return nullptr;
    editor->setFont(grid.GetCellFont());
    const auto [left, right] = EditMargins(grid, column, style);
    const QString text = grid.GetItemText(row, column);
    if (auto* line = qobject_cast<CCellEditorText*>(editor)) {
        line->setTextMargins(left, 0, right, 0);
        line->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter | Qt::AlignVCenter
                           : (style & ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
        if (max_text_length_ != -1) line->setMaxLength(max_text_length_);
        line->setText(text);
        // Setting an empty text into the empty box tells nothing.
        line->initial_update_ = false;
        line->selectAll();
    } else if (auto* box = qobject_cast<CCellEditorMultilineText*>(editor)) {
        box->SetMargins(left, right);
        if (max_text_length_ != -1) box->SetLimitText(max_text_length_);
        box->setPlainText(text);
        box->selectAll();
    }
    return editor;
}

QWidget* CColumnTraitEdit::CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style,
                                        const QRect& rect) {
    auto* editor = new CCellEditorText(row, column);
    if (!editor->Create(style, rect, grid)) {
        delete editor;
        return nullptr;
    }
    return editor;
}

// ---- multi-line ------------------------------------------------------------------------

CColumnTraitMultilineEdit::CColumnTraitMultilineEdit() { edit_style_ |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN; }

CColumnTraitMultilineEdit::~CColumnTraitMultilineEdit() = default;

void CColumnTraitMultilineEdit::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

QWidget* CColumnTraitMultilineEdit::CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style,
                                                 const QRect& rect) {
    auto* editor = new CCellEditorMultilineText(row, column);
    QRect grown = rect;
    if (max_lines_ > 1 && (edit_style_ & ES_MULTILINE)) {
        const int h = GetCellFontHeight(grid);
        const int breaks = static_cast<int>(grid.GetItemText(row, column).count(QLatin1Char('\n')));
        if (breaks > 0) grown.setBottom(grown.bottom() + h * std::min(breaks, max_lines_ - 1));
        editor->SetMaxLines(max_lines_);
        editor->SetLineHeight(h);
    }
    if (!editor->Create(style, grown, grid)) {
        delete editor;
        return nullptr;
    }
    return editor;
}
