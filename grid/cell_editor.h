#pragma once

// In-place editors are child widgets of the grid's client area. The grid
// closes every editor of its own before it takes itself apart, so that an
// editor ends its edit while the grid is whole.

class QWidget;

namespace grid {

void MarkAsCellEditor(QWidget* editor);
bool IsCellEditorWidget(const QWidget* widget);

}  // namespace grid
