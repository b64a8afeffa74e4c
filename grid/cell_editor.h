#pragma once

// In-place editors are child widgets of the grid's client area. The grid
// closes every editor of its own before it takes itself apart, so that an
// editor ends its edit while the grid is whole.

class QEvent;
class QKeyEvent;
class QWidget;
class CTableListCtrl;

namespace grid {

void MarkAsCellEditor(QWidget* editor);
bool IsCellEditorWidget(const QWidget* widget);

// Puts an editor on the grid's client area, hidden until the grid shows it,
// marked as a cell editor and deleted when it closes.
void AdoptCellEditor(QWidget& editor, CTableListCtrl& grid);

// The keys that end an in-place edit: Enter ends it, Escape cancels it (both
// used up by the editor), Tab and Shift+Tab end it and go on to the grid, a
// wheel turn ends it and scrolls on.
enum class EditorKey { Other, Enter, Escape, Tab, Wheel };
EditorKey EditorKeyOf(const QEvent& event);

// Applies that rule with the editor's end of edit; true when the event is
// used up.
template <class EndEdit>
bool EndEditOnKey(EditorKey key, EndEdit&& end_edit) {
    switch (key) {
        case EditorKey::Enter:
            end_edit(true);
            return true;
        case EditorKey::Escape:
            end_edit(false);
            return true;
        case EditorKey::Tab:
        case EditorKey::Wheel:
            end_edit(true);
            return false;
        case EditorKey::Other:
            break;
    }
    return false;
}

// A key that types a printable character (which marks the cell modified).
bool TypesCharacter(const QKeyEvent& key);

}  // namespace grid
