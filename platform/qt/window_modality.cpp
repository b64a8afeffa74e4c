#include "platform/qt/window_modality.h"

#include "platform/qt/popup_menu.h"
#include "platform/qt/window_states.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// What one window has open, and whether it is closing. A child object of the
// window, so that it goes with the window.
class WindowDialogs final : public QObject {
    Q_OBJECT

public:
    struct Open {
        QPointer<QDialog> dialog;
        const QWidget* closer;
        std::uint64_t order;  // across every window: the latest is the highest
    };

    // The window's object, or null while it never had one.
    static WindowDialogs* Of(const QWidget* window) {
        const auto found = Index().find(window);
        return found != Index().end() ? found->second : nullptr;
    }
    static WindowDialogs& For(const QWidget* window) {
        if (WindowDialogs* made = Of(window)) return *made;
        // The object changes nothing of the window itself.
        return *new WindowDialogs(const_cast<QWidget*>(window));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    }

    void Add(QDialog* dialog, const QWidget* closer) {
        static std::uint64_t next = 0;
        open_.push_back({dialog, closer, ++next});
        connect(dialog, &QDialog::finished, this, [this, dialog] { Remove(dialog); });
    }
    // The latest open dialog, which blocks the window; null when none.
    QDialog* Blocker() const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it)
            if (it->dialog && it->dialog->isVisible()) return it->dialog.data();
        return nullptr;
    }
    const std::vector<Open>& Dialogs() const { return open_; }

    bool closing = false;

private:
    // Each window's object, found without a search; user-interface thread only.
    static std::unordered_map<const QWidget*, WindowDialogs*>& Index() {
        static std::unordered_map<const QWidget*, WindowDialogs*> index;
        return index;
    }
    explicit WindowDialogs(QWidget* window) : QObject(window), window_(window) { Index()[window] = this; }
    ~WindowDialogs() override { Index().erase(window_); }
    WindowDialogs(const WindowDialogs&) = delete;
    WindowDialogs& operator=(const WindowDialogs&) = delete;
    void Remove(const QDialog* dialog) {
        std::erase_if(open_, [dialog](const Open& o) { return o.dialog.isNull() || o.dialog.data() == dialog; });
    }

    const QWidget* window_;
    std::vector<Open> open_;
};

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

// Input to a window that a dialog blocks goes nowhere; a press brings the
// dialog to the front. A window shown is watched for being maximized (see
// window_states.h). A window that begins to close or hides takes its
// popups with it; a window shown again, or one that refused its close, is
// no longer closing.
class WindowFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QEvent::Type type = event->type();
        if (IsInput(type)) {
            const WindowDialogs* dialogs = WindowDialogs::Of(widget->window());
            QDialog* box = dialogs ? dialogs->Blocker() : nullptr;
            if (box == nullptr) return false;
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                box->raise();
                box->activateWindow();
            }
            return true;
        }
        if (!widget->isWindow() || widget->windowType() == Qt::Popup) return false;
        if (type == QEvent::Close || type == QEvent::Hide) ClosePopupsOf(widget);
        if (type == QEvent::Show) KeepSizeWhenMaximized(widget);
        WindowDialogs* dialogs = WindowDialogs::Of(widget);
        if (dialogs == nullptr) return false;
        if (type == QEvent::Show) dialogs->closing = false;
        // Once the close has been handled: a window still shown refused it.
        if (type == QEvent::Close) {
            QMetaObject::invokeMethod(
                dialogs,
                [dialogs, widget] {
                    if (widget->isVisible()) dialogs->closing = false;
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

void InstallFilter() {
    static WindowFilter* filter = nullptr;
    // The application object may be a QCoreApplication (a program without
    // windows that links this library): the filter needs no more than that.
    QCoreApplication* const app = QCoreApplication::instance();
    if (filter == nullptr && app != nullptr) {
        filter = new WindowFilter;
        app->installEventFilter(filter);
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFilter)

QDialog* OpenOwnedDialog(QDialog* dialog, QWidget* owner, std::function<void(int result)> then, const QWidget* closer) {
    if (dialog == nullptr) return nullptr;
    if (IsWindowClosing(owner)) {
        if (then) then(QDialog::Rejected);
        delete dialog;
        return nullptr;
    }
    InstallFilter();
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
    if (owner != nullptr) WindowDialogs::For(owner->window()).Add(dialog, closer);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void EndOwnedDialogs(const QWidget* window) {
    if (window == nullptr) return;
    WindowDialogs::For(window).closing = true;
    // Collected first, across the window and the windows inside it: ending
    // one dialog can end or open others.
    std::vector<WindowDialogs::Open> open;
    for (const WindowDialogs* dialogs : window->findChildren<WindowDialogs*>())
        open.insert(open.end(), dialogs->Dialogs().begin(), dialogs->Dialogs().end());
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.order > b.order; });
    for (const WindowDialogs::Open& o : open) {
        if (o.dialog && o.dialog->isVisible()) o.dialog->done(QDialog::Rejected);
    }
}

bool IsWindowClosing(const QWidget* owner) {
    for (const QWidget* w = owner; w != nullptr; w = w->parentWidget()) {
        if (const WindowDialogs* dialogs = WindowDialogs::Of(w); dialogs && dialogs->closing) return true;
    }
    return false;
}

void EndDialogsOpenedWith(const QWidget* closer, int result) {
    if (closer == nullptr) return;
    std::vector<QPointer<QDialog>> open;
    for (const WindowDialogs* dialogs : closer->window()->findChildren<WindowDialogs*>()) {
        for (const WindowDialogs::Open& o : dialogs->Dialogs())
            if (o.closer == closer) open.push_back(o.dialog);
    }
    for (const QPointer<QDialog>& dialog : open) {
        if (dialog && dialog->isVisible()) dialog->done(result);
    }
}

}  // namespace platform

#include "window_modality.moc"
