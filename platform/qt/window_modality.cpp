#include "platform/qt/window_modality.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct Blocker {
    QPointer<QDialog> dialog;
    QPointer<QWidget> window;  // the owner's window
    bool nested = false;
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

}  // namespace

bool NestedDialogOpenFor(const QWidget* window) {
    for (const Blocker& b : Blockers()) {
        if (!b.nested || !b.dialog || !b.window) continue;
        for (const QWidget* w = b.window.data(); w != nullptr; w = w->parentWidget()) {
            if (w == window) return true;
        }
    }
    return false;
}

namespace {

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
            return true;
        default:
            return false;
    }
}

class BlockFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (Blockers().empty() || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (IsInput(event->type())) {
            QDialog* box = BlockerOf(widget->window());
            if (box == nullptr) return false;
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
                box->raise();
                box->activateWindow();
            }
            return true;
        }
        if (event->type() == QEvent::Close && event->spontaneous() && widget->isWindow() &&
            NestedDialogOpenFor(widget)) {
            event->ignore();
            return true;
        }
        return false;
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

void BlockWindowWhileOpen(QDialog* dialog, QWidget* owner, bool nested) {
    if (dialog == nullptr || owner == nullptr) return;
    InstallFilter();
    Prune();
    Blockers().push_back({dialog, owner->window(), nested});
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { Unblock(dialog); });
    QObject::connect(dialog, &QObject::destroyed, qApp, [dialog] { Unblock(dialog); });
}

int RunOwnedDialog(QDialog& dialog, QWidget* owner) {
    if (owner == nullptr) return dialog.exec();
    QWidget* window = owner->window();
    if (dialog.parentWidget() == nullptr) dialog.setParent(window, dialog.windowFlags() | Qt::Dialog);
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    QPointer<QDialog> alive(&dialog);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    BlockWindowWhileOpen(&dialog, owner, true);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!alive) return 0;
    Unblock(&dialog);
    return dialog.result();
}

}  // namespace platform
