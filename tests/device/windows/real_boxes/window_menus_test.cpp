// Qt's own menus of a debug window's fields on a real X screen under a window
// manager: a person right-clicks the mixed I/O window's AI0 value field, or
// the motor window's Target Position field or status line, and the window
// gets the desktop's close request while the menu is open. The menu goes
// with the window, and the next click, on DQ1 in the 16/16 window, writes
// to that window's device.

#include "tests/device/windows/real_boxes/real_desktop.h"

#include "device/windows/io16/talos_gra_one_dialog.h"
#include "device/windows/mixed/talos_miv_one_dialog.h"
#include "device/windows/motor/motor_panel.h"
#include "device/windows/motor/motor_status_view.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

using namespace std::chrono_literals;
using namespace real_desktop;

namespace {

constexpr DeviceSetup kMixedIo{"TALOS_MIV_ONE", "192.0.2.4", fakes::FakeModel::MixedIo, 2};
constexpr DeviceSetup kIo16{"TALOS_GRA_ONE", "192.0.2.5", fakes::FakeModel::Io16, 1};

QString Id(const QWidget* window) { return QString::number(window->winId()); }

// A person's press of the right button on the widget's centre.
bool RightClick(const QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return RunTool("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "3"});
}

bool AnyMenuShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w) && w->isVisible()) return true;
    return QApplication::activePopupWidget() != nullptr;
}

class WindowMenus : public WindowBoxes {
protected:
    void SetUp() override {
        WindowBoxes::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        std::string error;
        for (const char* address : {"192.0.2.4/24", "192.0.2.5/24"})
            ASSERT_TRUE(net_->AddDeviceAddress(address, &error)) << error;
        io16_device_ = &StartDevice(kIo16);
        StartDevice(kMixedIo);
        StartDevice(kMotor);
        OpenMainWindow();
        io16_ = dynamic_cast<TALOSGRAONE_DIALOG*>(OpenWindow(kIo16, "00:11:22:33:77:01").data());
        ASSERT_TRUE(io16_);
        ASSERT_TRUE(frame_test::WaitUntil([&] { return Polling(io16_, *io16_device_) && Dq1()->isEnabled(); }, 30s));
    }

    QCheckBox* Dq1() const { return io16_->OutputCheck(1); }

    fakes::FakeModbusDevice* io16_device_ = nullptr;
    QPointer<TALOSGRAONE_DIALOG> io16_;
};

struct Field {
    const char* name;
    const DeviceSetup* setup;
    const char* mac;
    std::function<QWidget*(device::DebugWindowFrame*)> find;
};

TEST_F(WindowMenus, AFieldsMenuGoesWithItsWindowAndTheNextClickTakesEffect) {
    const std::vector<Field> fields = {
        {"mixed I/O window's AI0 field", &kMixedIo, "00:11:22:33:77:02",
         [](device::DebugWindowFrame* w) -> QWidget* {
             return dynamic_cast<TALOSMIVONE_DIALOG*>(w)->AnalogInputEdit(0);
         }},
        {"motor window's Target Position field", &kMotor, "00:11:22:33:77:03",
         [](device::DebugWindowFrame* w) -> QWidget* {
             return w->findChild<QLineEdit*>(QString::number(device::motor::MotorPanel::kTargetPositionEdit));
         }},
        {"motor window's status line", &kMotor, "00:11:22:33:77:03",
         [](device::DebugWindowFrame* w) -> QWidget* {
             return w->findChild<QLineEdit*>(QString::number(device::motor::MotorStatusView::kActualPositionEdit));
         }},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Field& field : fields) {
            SCOPED_TRACE(std::string(field.name) + " round " + std::to_string(round));
            QPointer<device::DebugWindowFrame> window = OpenWindow(*field.setup, field.mac);
            ASSERT_TRUE(window);
            QWidget* control = field.find(window);
            ASSERT_NE(control, nullptr);
            bool dq1_before = false;
            Script script;
            script.Add(
                "window up", [&] { return window->isVisible() && window->State() == LinkState::Poll; }, 20s);
            script.Add("window active", [&] { return RunTool("xdotool", {"windowactivate", "--sync", Id(window)}); });
            script.Add("right click on the field", [&] { return RightClick(control); });
            script.Add("Qt's menu open", [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr && menu->parentWidget() == control && menu->isVisible();
            });
            script.Add("close request sent", [&] { return RunTool("wmctrl", {"-i", "-c", Id(window)}); });
            script.Check(
                "window closed and its menu gone",
                [&] { return (!window || (window->Closed() && !window->isVisible())) && !AnyMenuShown(); }, 1s);
            script.Add("16/16 window active", [&] {
                return RunTool("xdotool", {"windowactivate", "--sync", Id(io16_)});
            });
            script.Add("16/16 window active in the program", [&] { return QApplication::activeWindow() == io16_; });
            script.Add("DQ1 clicked", [&] {
                dq1_before = Dq1()->isChecked();
                return ClickAt(Dq1()->mapToGlobal(QPoint(Dq1()->height() / 2, Dq1()->height() / 2)));
            });
            script.Check(
                "DQ1 checked", [&] { return Dq1()->isChecked() != dq1_before; }, 10s);
            script.Check(
                "DQ1 written", [&] { return io16_device_->Coil(1) != dq1_before; }, 10s);
            EXPECT_EQ(script.Run(), "");
            // Whatever happened, no button stays down and no menu stays open.
            RunTool("xdotool", {"mouseup", "1"});
            RunTool("xdotool", {"mouseup", "3"});
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        }
    }
}

}  // namespace
