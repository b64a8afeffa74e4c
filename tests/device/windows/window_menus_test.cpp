// The debug windows' popups go with their window: Qt's own Copy / Select All
// menus of the mixed I/O window's AI0 value field and of the motor window's
// Target Position field and status line, and the motor window's mode list,
// close when the window's close request comes, and the next click in
// another window takes effect. Offscreen, without a device.

#include "device/frame/debug_window_frame.h"
#include "device/windows/mixed/talos_miv_one_dialog.h"
#include "device/windows/motor/motor_panel.h"
#include "device/windows/motor/motor_status_view.h"
#include "device/windows/motor/vor_series_dialog.h"
#include "device/windows/window_registry.h"
#include "discovery/connection_info.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using device::WindowFamily;

device::DebugWindowFrame* Open(WindowFamily family) {
    ConnectionInfo info;
    info.device_ip = "192.0.2.2";
    info.device_type = "DEVICE";
    info.firmware_version = "1.0.3";
    info.motor_sub_model = 1;
    info.language_index = Language::English;
    device::DebugWindowFrame* window = device::FindWindowClass(family)->make(info);
    window->Create();
    window->show();
    return window;
}

// A right click as the platform sends it, at the widget's centre.
void RightClick(QWidget* target) {
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
}

struct MenuCase {
    const char* name;
    WindowFamily family;
    std::function<QWidget*(device::DebugWindowFrame*)> control;
    bool list;  // a drop-down list rather than a menu
};

const MenuCase kCases[] = {
    {"mixed I/O window's AI0 field", WindowFamily::MixedIo,
     [](device::DebugWindowFrame* w) -> QWidget* { return static_cast<TALOSMIVONE_DIALOG*>(w)->AnalogInputEdit(0); },
     false},
    {"motor window's Target Position field", WindowFamily::MotorDriver,
     [](device::DebugWindowFrame* w) -> QWidget* {
         return w->findChild<QLineEdit*>(QString::number(device::motor::MotorPanel::kTargetPositionEdit));
     },
     false},
    {"motor window's status line", WindowFamily::MotorDriver,
     [](device::DebugWindowFrame* w) -> QWidget* {
         return w->findChild<QLineEdit*>(QString::number(device::motor::MotorStatusView::kActualPositionEdit));
     },
     false},
    {"motor window's mode list", WindowFamily::MotorDriver,
     [](device::DebugWindowFrame* w) -> QWidget* { return static_cast<VOR_SERIES_DIALOG*>(w)->Panel()->ModeList(); },
     true},
};

}  // namespace

TEST(DebugWindowMenus, QtsOwnMenusCloseWithTheirWindowAndTheNextClickTakesEffect) {
    test_support::App();
    QWidget other;
    auto* dq1 = new QCheckBox(QStringLiteral("DQ1"), &other);
    other.setGeometry(900, 50, 200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    for (const MenuCase& c : kCases) {
        SCOPED_TRACE(c.name);
        QPointer<device::DebugWindowFrame> window = Open(c.family);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        QWidget* control = c.control(window);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled());
        if (c.list) {
            static_cast<QComboBox*>(control)->showPopup();
        } else {
            RightClick(control);
        }
        QPointer<QWidget> popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(qobject_cast<QMenu*>(popup) != nullptr, !c.list);
        // The close request, as the window manager's close box sends it.
        window->close();
        EXPECT_TRUE(window->Closed());
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(popup.isNull() || !popup->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        const bool was = dq1->isChecked();
        QTest::mouseClick(dq1, Qt::LeftButton, {}, QPoint(5, dq1->height() / 2));
        EXPECT_NE(dq1->isChecked(), was);
        if (QWidget* left = QApplication::activePopupWidget()) left->close();
        delete window.data();
    }
}
