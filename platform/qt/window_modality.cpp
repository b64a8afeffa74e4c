#include "platform/qt/window_modality.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct Blocker {
    QPointer<QDialog> dialog;
    QPointer<QWidget> window;  // the owner's window
};

// User-interface thread only; the latest box last.
std::vector<Blocker>& Blockers() {
    static std::vector<Blocker> blockers;
    return blockers;
}

void Prune() {
    auto& blockers = Blockers();
    blockers.erase(std::remove_if(blockers.begin(), blockers.end(),
                                  [](const Blocker& b) { return b.dialog.isNull() || b.window.isNull(); }),
                   blockers.end());
}

void Unblock(const QDialog* dialog) {
    auto& blockers = Blockers();
    blockers.erase(std::remove_if(blockers.begin(), blockers.end(),
                                  [dialog](const Blocker& b) { return b.dialog.data() == dialog; }),
                   blockers.end());
    Prune();
}

// The latest open dialog that blocks `window`, or null.
QDialog* BlockerOf(const QWidget* window) {
    const auto& blockers = Blockers();
    for (auto it = blockers.rbegin(); it != blockers.rend(); ++it) {
        if (it->window.data() == window && it->dialog && it->dialog->isVisible()) return it->dialog.data();
    }
    return nullptr;
}

// `window` is `ancestor` or lies inside it (a dialog is a child of the window
// that opened it).
bool Within(const QWidget* window, const QWidget* ancestor) {
    for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
        if (w == ancestor) return true;
    }
    return false;
}

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        // Text that an input method commits, and its questions about the
        // field it would go to.
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
            return true;
        default:
            return false;
    }
}

class BlockFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (Blockers().empty() || !watched->isWidgetType() || !IsInput(event->type())) return false;
        QDialog* box = BlockerOf(static_cast<QWidget*>(watched)->window());
        if (box == nullptr) return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            box->raise();
            box->activateWindow();
        }
        return true;
    }
};

void InstallFilter() {
    static BlockFilter* filter = nullptr;
    if (filter == nullptr) {
        filter = new BlockFilter;
        qApp->installEventFilter(filter);
    }
}

}  // namespace

void BlockWindowWhileOpen(QDialog* dialog, QWidget* owner) {
    if (dialog == nullptr || owner == nullptr) return;
    InstallFilter();
    Prune();
    Blockers().push_back({dialog, owner->window()});
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { Unblock(dialog); });
    QObject::connect(dialog, &QObject::destroyed, qApp, [dialog] { Unblock(dialog); });
}

void OpenOwnedDialog(QDialog* dialog, QWidget* owner, std::function<void(int result)> then) {
    if (dialog == nullptr) return;
    if (IsWindowClosing(owner)) {
        if (then) then(QDialog::Rejected);
        delete dialog;
        return;
    }
    if (owner != nullptr && dialog->parentWidget() == nullptr)
        dialog->setParent(owner->window(), dialog->windowFlags() | Qt::Dialog);
    dialog->setWindowModality(owner != nullptr ? Qt::NonModal : Qt::ApplicationModal);
    dialog->setResult(QDialog::Rejected);
    // The answer goes only to an owner that still exists; the dialog goes
    // after its answer was handled.
    QObject* context = owner != nullptr ? static_cast<QObject*>(owner) : dialog;
    QObject::connect(dialog, &QDialog::finished, context, [then = std::move(then)](int result) {
        if (then) then(result);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    BlockWindowWhileOpen(dialog, owner);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void EndOwnedDialogs(const QWidget* window) {
    if (window == nullptr) return;
    MarkWindowClosing(window);
    // Collected first: ending one dialog can end or open others.
    std::vector<QPointer<QDialog>> open;
    Prune();
    for (auto it = Blockers().rbegin(); it != Blockers().rend(); ++it) {
        if (Within(it->window.data(), window)) open.push_back(it->dialog);
    }
    for (const QPointer<QDialog>& dialog : open) {
        if (dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
    }
}

namespace {

// The mark of a closing window: a child object of the window, so that it
// goes with the window. The window's next show removes it.
class ClosingMark final : public QObject {
public:
    explicit ClosingMark(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Show) {
            setParent(nullptr);
            deleteLater();
        }
        return false;
    }
};

const ClosingMark* MarkOf(const QWidget* window) {
    for (const QObject* child : window->children()) {
        if (const auto* mark = dynamic_cast<const ClosingMark*>(child)) return mark;
    }
    return nullptr;
}

}  // namespace

void MarkWindowClosing(const QWidget* window) {
    if (window == nullptr || MarkOf(window) != nullptr) return;
    // The mark changes nothing of the window itself.
    new ClosingMark(const_cast<QWidget*>(window));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

bool IsWindowClosing(const QWidget* owner) {
    for (const QWidget* w = owner; w != nullptr; w = w->parentWidget()) {
        if (MarkOf(w) != nullptr) return true;
    }
    return false;
}

}  // namespace platform
