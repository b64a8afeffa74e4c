// Every popup of a window closes when the window begins to close: Qt's own
// menus of its fields (a line edit's, a text box's, a spin box's), a combo
// box's drop-down list and the program's own menus. The next click in
// another window then takes effect.

#include "platform/qt/popup_menu.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A right click as the platform sends it, at the widget's centre.
void RightClick(QWidget* target) {
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
}

struct Kind {
    const char* name;
    std::function<void(QWidget* window)> open;  // opens the popup of a control in `window`
};

template <class T>
T* Control(QWidget* window) {
    return window->findChild<T*>();
}

const Kind kKinds[] = {
    {"line edit's menu", [](QWidget* w) { RightClick(Control<QLineEdit>(w)); }},
    {"read-only line edit's menu", [](QWidget* w) { RightClick(w->findChild<QLineEdit*>(QStringLiteral("status"))); }},
    {"text box's menu", [](QWidget* w) { RightClick(Control<QPlainTextEdit>(w)->viewport()); }},
    // Qt's spin box waits for its menu in a loop of its own: the steps below
    // run from a timer, inside that loop.
    {"spin box's menu", [](QWidget* w) { RightClick(Control<QSpinBox>(w)); }},
    {"combo box's list", [](QWidget* w) { Control<QComboBox>(w)->showPopup(); }},
    {"the program's menu",
     [](QWidget* w) {
         auto* menu = new QMenu(Control<QLineEdit>(w));
         menu->addAction(QStringLiteral("item"));
         platform::OpenPopupMenu(menu, w->mapToGlobal(QPoint(10, 10)));
     }},
    {"a submenu",
     [](QWidget* w) {
         auto* menu = new QMenu(Control<QPlainTextEdit>(w));
         QMenu* sub = menu->addMenu(QStringLiteral("more"));
         sub->addAction(QStringLiteral("item"));
         platform::OpenPopupMenu(menu, w->mapToGlobal(QPoint(10, 10)));
         sub->popup(w->mapToGlobal(QPoint(60, 10)));
     }},
};

// A window with one control of each kind; the read-only field stands for a
// status line.
std::unique_ptr<QWidget> MakeWindow() {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLineEdit(QStringLiteral("1.25")));
    auto* status = new QLineEdit(QStringLiteral("Ready"));
    status->setObjectName(QStringLiteral("status"));
    status->setReadOnly(true);
    layout->addWidget(status);
    layout->addWidget(new QPlainTextEdit(QStringLiteral("log")));
    layout->addWidget(new QSpinBox);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    layout->addWidget(combo);
    window->setGeometry(50, 50, 300, 300);
    return window;
}

}  // namespace

TEST(WindowPopups, EveryPopupClosesWhenItsWindowBeginsToClose) {
    test_support::App();
    QWidget other;
    auto* dq1 = new QCheckBox(QStringLiteral("DQ1"), &other);
    other.setGeometry(400, 50, 200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    for (const char* request : {"close", "hide"}) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(std::string(kind.name) + " / " + request);
            std::unique_ptr<QWidget> window = MakeWindow();
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            QPointer<QWidget> popup;
            bool popup_gone = false;
            bool window_gone = false;
            // Runs inside whatever loop the popup runs.
            QTimer steps;
            QObject::connect(&steps, &QTimer::timeout, [&] {
                if (popup == nullptr) {
                    popup = QApplication::activePopupWidget();
                    if (popup == nullptr) return;
                    if (std::string(request) == "close") {
                        window->close();
                    } else {
                        window->hide();
                    }
                    window_gone = !window->isVisible();
                    popup_gone = popup.isNull() || !popup->isVisible();
                    steps.stop();
                }
            });
            steps.start(10);
            kind.open(window.get());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !steps.isActive(); }, 5000)) << "no popup opened";
            EXPECT_TRUE(window_gone);
            EXPECT_TRUE(popup_gone);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            // The next click in the other window takes effect.
            const bool was = dq1->isChecked();
            QTest::mouseClick(dq1, Qt::LeftButton, {}, QPoint(5, dq1->height() / 2));
            EXPECT_NE(dq1->isChecked(), was);
            if (QWidget* left = QApplication::activePopupWidget()) left->close();
        }
    }
}
