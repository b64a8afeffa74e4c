#include "grid/traits/cell_editor_text.h"

#include "grid/cell_editor.h"
#include "grid/column_trait.h"
#include "grid/table_list_ctrl.h"
#include "grid/traits/edit_styles.h"

#include <QApplication>
#include <QKeyEvent>

using namespace grid;

void grid::detail::ReportTextEdit(CTableListCtrl& grid, QWidget& editor, int row, int column, bool success,
                                  bool modified, const QString& text, bool destroying) {
    ListItemRecord record;
    if (success && modified) {
        record.mask = LVIF_TEXT;
        record.pszText = text;
    }
    if (!destroying) editor.hide();
    SendEndLabelEdit(grid, row, column, record);
    if (!destroying) QMetaObject::invokeMethod(&editor, &QWidget::close, Qt::QueuedConnection);
}

CCellEditorText::CCellEditorText(int row, int column) : row_(row), column_(column) {}

CCellEditorText::~CCellEditorText() {
    // Destroyed before it reported (the grid or its dialog goes): a cancel.
    if (!completed_ && grid_) Finish(false, true);
}

bool CCellEditorText::Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid) {
    grid_ = &grid;
    AdoptCellEditor(*this, grid);
    setFrame((style & WS_BORDER) != 0);
    setGeometry(rect);
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChange(); });
    return true;
}

void CCellEditorText::OnTextChange() {
    if (initial_update_)
        initial_update_ = false;
    else
        modified_ = true;
}

bool CCellEditorText::event(QEvent* event) {
    if (EndEditOnKey(EditorKeyOf(*event), [this](bool success) { EndEdit(success); })) return true;
    return QLineEdit::event(event);
}

void CCellEditorText::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    EndEdit(true);
}

void CCellEditorText::EndEdit(bool success) { Finish(success, false); }

void CCellEditorText::Finish(bool success, bool destroying) {
    if (completed_ || !grid_) return;
    completed_ = true;
    grid::detail::ReportTextEdit(*grid_, *this, row_, column_, success, modified_, text(), destroying);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_cell_editor_text.cpp"  // NOLINT(bugprone-suspicious-include)
