#include "grid/traits/column_trait_date_time.h"

#include "grid/table_list_ctrl.h"
#include "grid/traits/cell_editor_date_time.h"

using namespace grid;

CColumnTraitDateTime::CColumnTraitDateTime() : parse_locale_(QLocale::system()) {}

CColumnTraitDateTime::~CColumnTraitDateTime() = default;

void CColumnTraitDateTime::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

QDateTime CColumnTraitDateTime::Epoch() { return DateTimeEpoch(); }

bool CColumnTraitDateTime::ParseDateTime(const QString& text, QDateTime& value) const {
    return ParseDateTimeText(text, parse_flags_, parse_locale_, value);
}

int CColumnTraitDateTime::OnSortRows(const QString& first, const QString& second, bool ascending) {
    QDateTime a;
    QDateTime b;
    ParseDateTime(first, a);
    ParseDateTime(second, b);
    if (a > b) return ascending ? 1 : -1;
    if (a < b) return ascending ? -1 : 1;
    return 0;
}

QWidget* CColumnTraitDateTime::OnEditBegin(CTableListCtrl& grid, int row, int column) {
    const QString text = grid.GetItemText(row, column);
    QDateTime value;
    ParseDateTime(text, value);
    const QRect rect = GetCellEditRect(grid, row, column);
    std::uint32_t style = picker_style_;
    if (grid.GetColumnFormat(column) == LVCFMT_RIGHT) style |= DTS_RIGHTALIGN;
    auto* editor = static_cast<CCellEditorDateTimeCtrl*>(CreateEditor(grid, row, column, style, rect));
    if (!editor) return nullptr;
    editor->setFont(grid.GetCellFont());
    editor->setDisplayFormat(format_.isEmpty() ? parse_locale_.dateFormat(QLocale::ShortFormat) : format_);
    editor->setDateTime(value);
    // A text the picker shows differently opens at the zero time instead.
    if (editor->text() != text) editor->setDateTime(Epoch());
    editor->StartWatching();
    return editor;
}

QWidget* CColumnTraitDateTime::CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style,
                                            const QRect& rect) {
    auto* editor = new CCellEditorDateTimeCtrl(
        row, column, [this](const QString& text, QDateTime& value) { return ParseDateTime(text, value); });
    if (!editor->Create(style, rect, grid)) {
        delete editor;
        return nullptr;
    }
    return editor;
}
