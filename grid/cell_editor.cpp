#include "grid/cell_editor.h"

#include "grid/table_list_ctrl.h"

#include <QKeyEvent>
#include <QWidget>

namespace grid {

namespace {
constexpr const char* kProperty = "rigsetCellEditor";
}

void MarkAsCellEditor(QWidget* editor) { editor->setProperty(kProperty, true); }

bool IsCellEditorWidget(const QWidget* widget) { return widget && widget->property(kProperty).toBool(); }

void AdoptCellEditor(QWidget& editor, CTableListCtrl& grid) {
    editor.setParent(grid.viewport());
    editor.hide();
    MarkAsCellEditor(&editor);
    editor.setAttribute(Qt::WA_DeleteOnClose);
}

EditorKey EditorKeyOf(const QEvent& event) {
    if (event.type() == QEvent::Wheel) return EditorKey::Wheel;
    if (event.type() != QEvent::KeyPress) return EditorKey::Other;
    switch (static_cast<const QKeyEvent&>(event).key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return EditorKey::Enter;
        case Qt::Key_Escape:
            return EditorKey::Escape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return EditorKey::Tab;
        default:
            return EditorKey::Other;
    }
}

bool TypesCharacter(const QKeyEvent& key) { return !key.text().isEmpty() && key.text()[0].isPrint(); }

}  // namespace grid
