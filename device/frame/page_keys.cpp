#include "device/frame/page_keys.h"

#include "grid/cell_editor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace device {

namespace {

// Whether the widget is a grid's cell editor or lies inside one: its own
// Enter ends the edit and its Escape cancels it, and the focus stays at
// the cell.
bool InCellEditor(const QWidget& page, const QWidget* widget) {
    for (; widget != nullptr && widget != &page; widget = widget->parentWidget()) {
        if (grid::IsCellEditorWidget(widget)) return true;
    }
    return false;
}

}  // namespace

PageKeyAction PageKeyFor(const QWidget& page, QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return PageKeyAction::None;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || (widget != &page && !page.isAncestorOf(widget))) return PageKeyAction::None;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool alt_f4 = key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier);
    const bool next = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
    if (!alt_f4 && !next) return PageKeyAction::None;
    if (next && InCellEditor(page, widget)) return PageKeyAction::None;
    if (event->type() == QEvent::ShortcutOverride) return PageKeyAction::Claim;
    return next ? PageKeyAction::FocusNext : PageKeyAction::Swallow;
}

}  // namespace device
