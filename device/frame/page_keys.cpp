#include "device/frame/page_keys.h"

#include "grid/cell_editor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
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

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

QPushButton* EnabledPushButton(QObject* target) {
    auto* button = qobject_cast<QPushButton*>(target);
    return button != nullptr && button->isEnabled() && button->isVisible() ? button : nullptr;
}

}  // namespace

bool PressButtonOnEnter(QObject* target, const QKeyEvent& key) {
    if (key.type() != QEvent::KeyPress || !IsEnter(key)) return false;
    QPushButton* button = EnabledPushButton(target);
    if (button == nullptr) return false;
    // As a short click of the mouse: down at once, up and clicked 100 ms
    // later, so that a button that acts while held acts for that moment.
    if (!key.isAutoRepeat()) button->animateClick();
    return true;
}

PageKeyAction PageKeyFor(const QWidget& page, QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return PageKeyAction::None;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || (widget != &page && !page.isAncestorOf(widget))) return PageKeyAction::None;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool alt_f4 = key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier);
    const bool enter = IsEnter(*key);
    const bool escape = key->key() == Qt::Key_Escape;
    if (!alt_f4 && !enter && !escape) return PageKeyAction::None;
    if (!alt_f4 && InCellEditor(page, widget)) return PageKeyAction::None;
    if (event->type() == QEvent::ShortcutOverride) return PageKeyAction::Claim;
    if (enter) return EnabledPushButton(widget) != nullptr ? PageKeyAction::Press : PageKeyAction::FocusNext;
    return PageKeyAction::Swallow;
}

}  // namespace device
