#include "grid/cell_editor.h"

#include <QWidget>

namespace grid {

namespace {
constexpr const char* kProperty = "rigsetCellEditor";
}

void MarkAsCellEditor(QWidget* editor) { editor->setProperty(kProperty, true); }

bool IsCellEditorWidget(const QWidget* widget) { return widget && widget->property(kProperty).toBool(); }

}  // namespace grid
