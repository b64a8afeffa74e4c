#include "platform/qt/message_box.h"

#include "platform/qt/ui_call.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {
std::mutex g_script_mutex;
BoxScript g_script;

BoxScript CurrentScript() {
    std::lock_guard lock(g_script_mutex);
    return g_script;
}

std::vector<std::pair<QMessageBox::StandardButton, BoxResult>> ButtonsOf(BoxButtons b) {
    using SB = QMessageBox::StandardButton;
    switch (b) {
        case BoxButtons::Ok:
            return {{SB::Ok, BoxResult::Ok}};
        case BoxButtons::OkCancel:
            return {{SB::Ok, BoxResult::Ok}, {SB::Cancel, BoxResult::Cancel}};
        case BoxButtons::YesNo:
            return {{SB::Yes, BoxResult::Yes}, {SB::No, BoxResult::No}};
        case BoxButtons::YesNoCancel:
            return {{SB::Yes, BoxResult::Yes}, {SB::No, BoxResult::No}, {SB::Cancel, BoxResult::Cancel}};
        case BoxButtons::RetryCancel:
            return {{SB::Retry, BoxResult::Retry}, {SB::Cancel, BoxResult::Cancel}};
    }
    return {{SB::Ok, BoxResult::Ok}};
}

// A Yes/No question has no way out but its two buttons: Escape does nothing.
class SwallowEscape : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
        return QObject::eventFilter(watched, event);
    }
};

QMessageBox::Icon IconOf(BoxIcon i) {
    switch (i) {
        case BoxIcon::None:
            return QMessageBox::NoIcon;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

void SetMessageBoxScript(BoxScript script) {
    std::lock_guard lock(g_script_mutex);
    g_script = std::move(script);
}

namespace {

// Boxes shown for an owner, so that the owner can close them.
std::mutex g_owned_mutex;
std::multimap<const void*, QPointer<QMessageBox>> g_owned;

BoxResult ShowBox(const BoxRequest& request, QWidget* parent, const void* owner) {
    if (auto script = CurrentScript()) return script(request);

    QMessageBox box(parent);
    box.setIcon(IconOf(request.icon));
    box.setText(QString::fromStdString(request.text));
    box.setWindowTitle(request.caption.empty() ? QApplication::applicationDisplayName()
                                               : QString::fromStdString(request.caption));
    const auto buttons = ButtonsOf(request.buttons);
    for (const auto& [sb, result] : buttons) box.addButton(sb);
    const auto& def = buttons[static_cast<size_t>(request.default_button) < buttons.size()
                                  ? static_cast<size_t>(request.default_button)
                                  : 0];
    box.setDefaultButton(def.first);
    SwallowEscape swallow_escape;
    if (request.buttons == BoxButtons::YesNo) {
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        box.installEventFilter(&swallow_escape);
        for (QAbstractButton* button : box.buttons()) button->installEventFilter(&swallow_escape);
    }
    std::multimap<const void*, QPointer<QMessageBox>>::iterator filed;
    if (owner) {
        std::lock_guard lock(g_owned_mutex);
        filed = g_owned.emplace(owner, QPointer<QMessageBox>(&box));
    }
    // The close box answers like Cancel (or like the only button, or No).
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    if (owner) {
        std::lock_guard lock(g_owned_mutex);
        g_owned.erase(filed);
    }
    for (const auto& [sb, result] : buttons)
        if (sb == clicked) return result;
    if (request.buttons == BoxButtons::Ok) return BoxResult::Ok;
    if (request.buttons == BoxButtons::YesNo) return BoxResult::No;
    return BoxResult::Cancel;
}

}  // namespace

BoxResult ShowMessageBox(const BoxRequest& request, QWidget* parent) { return ShowBox(request, parent, nullptr); }

BoxResult ShowOwnedMessageBox(const void* owner, const BoxRequest& request) { return ShowBox(request, nullptr, owner); }

void CloseOwnedMessageBoxes(const void* owner) {
    std::vector<QPointer<QMessageBox>> boxes;
    {
        std::lock_guard lock(g_owned_mutex);
        auto [first, last] = g_owned.equal_range(owner);
        for (auto it = first; it != last; ++it) boxes.push_back(it->second);
    }
    for (const QPointer<QMessageBox>& box : boxes) {
        if (box) box->done(-1);
    }
}

BoxResult ShowMessageBoxFromWorker(platform::StopToken stop, const BoxRequest& request) {
    auto answer = CallOnUiThread<BoxResult>(stop, [request] { return ShowMessageBox(request); });
    return answer.value_or(BoxResult::Cancelled);
}

}  // namespace platform
