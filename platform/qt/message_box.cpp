#include "platform/qt/message_box.h"

#include "platform/qt/ui_answer.h"
#include "platform/qt/window_modality.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>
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

// A Yes/No question has no way out but its two buttons (unless the request
// lets Escape answer No): Escape does nothing.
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

// On Wayland Qt draws a window's title bar itself: the caption, in the bar's
// type (the box's own, bold), centred over the whole width of the window,
// clipped on the right where the bar's three buttons begin, and the window's
// icon at its left end. The buttons take about 80 pixels whatever the type,
// so a caption shows whole on a window at least as wide as the caption and
// twice that. Glyphs that a fallback font draws (Chinese) may come out wider
// than the type measures them, so the caption is given an eighth more. The
// box's own sizing leaves room for a window manager's title only.
void MakeRoomForTitle(QMessageBox* box) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (grid == nullptr) return;
    constexpr int kTitleButtons = 80;
    QFont bold = box->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QString title = box->windowTitle();
    const int caption = std::max(metrics.horizontalAdvance(title), metrics.boundingRect(title).width());
    const int width = caption + caption / 8 + 2 * kTitleButtons + metrics.averageCharWidth();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A box with the request's texts, buttons, icon and default button, modal to
// `owner`'s window (to the program without an owner). Not shown yet.
QMessageBox* MakeBox(const BoxRequest& request, QWidget* owner) {
    auto* box = new QMessageBox(owner ? owner->window() : nullptr);
    box->setIcon(IconOf(request.icon));
    box->setText(QString::fromStdString(request.text));
    box->setWindowTitle(request.caption.empty() ? QApplication::applicationDisplayName()
                                                : QString::fromStdString(request.caption));
    const auto buttons = ButtonsOf(request.buttons);
    for (const auto& [sb, result] : buttons) box->addButton(sb);
    const auto& def = buttons[static_cast<size_t>(request.default_button) < buttons.size()
                                  ? static_cast<size_t>(request.default_button)
                                  : 0];
    box->setDefaultButton(def.first);
    if (request.buttons == BoxButtons::YesNo && request.escape_answers_no) {
        box->setEscapeButton(QMessageBox::No);
    } else if (request.buttons == BoxButtons::YesNo) {
        auto* swallow_escape = new SwallowEscape;
        swallow_escape->setParent(box);
        box->setWindowFlag(Qt::WindowCloseButtonHint, false);
        box->installEventFilter(swallow_escape);
        for (QAbstractButton* button : box->buttons()) button->installEventFilter(swallow_escape);
    }
    MakeRoomForTitle(box);
    return box;
}

// What a box's close box means: Cancel, or the only button, or No.
BoxResult CloseBoxAnswer(BoxButtons buttons) {
    if (buttons == BoxButtons::Ok) return BoxResult::Ok;
    if (buttons == BoxButtons::YesNo) return BoxResult::No;
    return BoxResult::Cancel;
}

// The answer of a finished box: its button, or what its close box means.
BoxResult AnswerOf(const QMessageBox& box, BoxButtons buttons) {
    const QMessageBox::StandardButton clicked =
        box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
    for (const auto& [sb, result] : ButtonsOf(buttons))
        if (sb == clicked) return result;
    return CloseBoxAnswer(buttons);
}

// Opens the box, or answers at once for a window that is closing or through
// a test's script; returns the box it opened.
QDialog* OpenBox(const BoxRequest& request, QWidget* owner, const QWidget* closer,
                 std::function<void(BoxResult)> then) {
    if (IsWindowClosing(owner)) {
        if (then) then(CloseBoxAnswer(request.buttons));
        return nullptr;
    }
    if (auto script = CurrentScript()) {
        const BoxResult answer = script(request);
        if (then) then(answer);
        return nullptr;
    }
    QMessageBox* box = MakeBox(request, owner);
    const BoxButtons buttons = request.buttons;
    return OpenOwnedDialog(
        box, owner,
        [box, buttons, then = std::move(then)](int) {
            if (then) then(AnswerOf(*box, buttons));
        },
        closer);
}

}  // namespace

void SetMessageBoxScript(BoxScript script) {
    std::lock_guard lock(g_script_mutex);
    g_script = std::move(script);
}

void OpenMessageBox(const BoxRequest& request, QWidget* owner, std::function<void(BoxResult)> then) {
    OpenBox(request, owner, nullptr, std::move(then));
}

void CloseOwnedMessageBoxes(const QWidget* closer) { EndDialogsOpenedWith(closer, -1); }

BoxResult ShowMessageBoxFromWorker(platform::StopToken stop, const BoxRequest& request, QWidget* owner,
                                   const QWidget* closer) {
    const std::optional<BoxResult> answer =
        AwaitUiAnswer<BoxResult>(stop, [request, owner, closer](const std::function<void(BoxResult)>& answer) {
            return OpenBox(request, owner, closer, answer);
        });
    return answer.value_or(BoxResult::Cancelled);
}

}  // namespace platform
