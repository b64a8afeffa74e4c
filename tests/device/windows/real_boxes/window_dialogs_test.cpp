// Dialogs and boxes that a person opens in one debug window, on a real X
// screen under a window manager, with several devices at once:
//
// - an answer in one window takes effect at once, whatever dialogs other
//   windows have open (set-value dialogs, the parameter page's confirmation,
//   a file dialog);
// - a close request to a window whose own dialog or box is open closes it
//   within a second, and what the dialog would have done is not done.
//
// Every step runs from a timer and every click from a step of its own, so
// that the script goes on whatever a dialog does; at the end the script
// answers every box left.

#include "tests/device/windows/real_boxes/real_desktop.h"

#include "device/frame/dialog_set_value.h"
#include "device/frame/edit_ex.h"
#include "device/windows/mixed/talos_miv_one_dialog.h"
#include "device/windows/motor/motor_panel.h"
#include "device/windows/motor/vor_series_dialog.h"
#include "params/page/tab_sub_dialog_param.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <filesystem>

using namespace std::chrono_literals;
using namespace real_desktop;

namespace {

constexpr DeviceSetup kMixed{"TALOS_MIV_ONE", "192.0.2.4", fakes::FakeModel::MixedIo, 2};

// Clicks `button` from a step of its own, so that the script's timer goes on
// whatever the click does.
void ClickLater(QPushButton* button) { QTimer::singleShot(0, button, &QPushButton::click); }

// The visible dialog of class T that belongs to `window`, or null.
template <class T>
T* DialogOf(const QWidget* window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<T*>(w);
        if (dialog && dialog->isVisible() && dialog->parentWidget() == window) return dialog;
    }
    return nullptr;
}

QMessageBox* BoxOf(const QWidget* window, const QString& text) {
    auto* box = DialogOf<QMessageBox>(window);
    return box && box->text() == text ? box : nullptr;
}

// Types `value` into a set-value dialog and presses OK.
void AnswerOk(DIALOG_SET_VALUE* dialog, const QString& value) {
    dialog->ValueEdit()->setText(value);
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
}

// Writes of parameter blocks (the registers between the window's own
// registers and the command register).
std::size_t ParamWrites(const fakes::FakeModbusDevice& device) {
    std::size_t n = 0;
    for (const fakes::ModbusRequest& r : device.Requests()) {
        if ((r.function == 16 || r.function == 6) && r.address >= 50 && r.address < 499) ++n;
    }
    return n;
}

// The mixed I/O, motor-driver and encoder windows, each on its own device.
class WindowDialogs : public WindowBoxes {
protected:
    void SetUp() override {
        WindowBoxes::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        std::string error;
        ASSERT_TRUE(net_->AddDeviceAddress("192.0.2.4/24", &error)) << error;
        mixed_device_ = &StartDevice(kMixed);
        motor_device_ = &StartDevice(kMotor);
        encoder_device_ = &StartDevice(kEncoder);
        OpenMainWindow();
        mixed_ = dynamic_cast<TALOSMIVONE_DIALOG*>(OpenWindow(kMixed, "00:11:22:33:66:01").data());
        motor_ = dynamic_cast<VOR_SERIES_DIALOG*>(OpenWindow(kMotor, "00:11:22:33:66:02").data());
        encoder_ = OpenWindow(kEncoder, "00:11:22:33:66:03");
        ASSERT_TRUE(mixed_ && motor_ && encoder_);
        ASSERT_TRUE(frame_test::WaitUntil(
            [&] {
                return Polling(mixed_, *mixed_device_) && Polling(motor_, *motor_device_) &&
                       Polling(encoder_, *encoder_device_) && mixed_->SetButton(0)->isEnabled() &&
                       Param(encoder_)->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->isEnabled();
            },
            30s));
    }

    static TAB_SUB_DIALOG_PARAM* Param(device::DebugWindowFrame* w) {
        return dynamic_cast<TAB_SUB_DIALOG_PARAM*>(w->ParamPage());
    }
    QPushButton* SetPositionButton() const { return motor_->Panel()->Button(device::motor::MotorPanel::kSetPosition); }
    std::int32_t MotorTarget() const {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(motor_device_->HoldingRegister(0)) << 16) |
                                         motor_device_->HoldingRegister(1));
    }

    // A person raises the mixed I/O window and clicks its Set button; OK in
    // the set-value dialog that opens writes `value` at once. `dialog` holds
    // that dialog while the script runs.
    void AddSetValueInMixedWindow(Script& script, DIALOG_SET_VALUE*& dialog, int value) {
        script.Add("mixed window raised", [this] {
            mixed_->raise();
            mixed_->activateWindow();
            return true;
        });
        script.Add("set button clicked by a person", [this] {
            QPushButton* set = mixed_->SetButton(2);
            return ClickAt(set->mapToGlobal(set->rect().center()));
        });
        script.Check(
            "dialog up", [this, &dialog] { return (dialog = DialogOf<DIALOG_SET_VALUE>(mixed_)) != nullptr; }, 5s);
        script.Add("dialog answered", [&dialog, value] {
            if (dialog) AnswerOk(dialog, QString::number(value));
            return true;
        });
        script.Check(
            "value written", [this, value] { return mixed_device_->HoldingRegister(2) == value; }, 3s);
    }

    fakes::FakeModbusDevice* mixed_device_ = nullptr;
    fakes::FakeModbusDevice* motor_device_ = nullptr;
    fakes::FakeModbusDevice* encoder_device_ = nullptr;
    QPointer<TALOSMIVONE_DIALOG> mixed_;
    QPointer<VOR_SERIES_DIALOG> motor_;
    QPointer<device::DebugWindowFrame> encoder_;
};

// Two set-value dialogs open in two windows: OK in the one opened first
// writes at once while the other stays open, in either order.
TEST_F(WindowDialogs, OkInOneWindowsSetValueDialogWritesWhileAnotherWindowsDialogStaysOpen) {
    for (const bool mixed_first : {true, false}) {
        SCOPED_TRACE(mixed_first ? "mixed I/O first" : "motor driver first");
        const int value = mixed_first ? 1234 : 2345;
        Script script;
        DIALOG_SET_VALUE* first = nullptr;
        DIALOG_SET_VALUE* second = nullptr;
        QWidget* first_window = mixed_first ? static_cast<QWidget*>(mixed_) : motor_;
        QWidget* second_window = mixed_first ? static_cast<QWidget*>(motor_) : mixed_;
        auto open = [&](QWidget* window) {
            if (window == mixed_) {
                ClickLater(mixed_->SetButton(0));
            } else {
                ClickLater(SetPositionButton());
            }
        };
        auto written = [&](int v) { return mixed_first ? mixed_device_->HoldingRegister(0) == v : MotorTarget() == v; };
        script.Add("first dialog opened", [&] {
            open(first_window);
            return true;
        });
        script.Add("first dialog up", [&] { return (first = DialogOf<DIALOG_SET_VALUE>(first_window)) != nullptr; });
        script.Add("second dialog opened", [&] {
            open(second_window);
            return true;
        });
        script.Add("second dialog up", [&] { return (second = DialogOf<DIALOG_SET_VALUE>(second_window)) != nullptr; });
        script.Add("first answered", [&] {
            AnswerOk(first, QString::number(value));
            return true;
        });
        // Two poll cycles, with room for a busy machine.
        script.Check(
            "first value written", [&] { return written(value); }, 3s);
        script.Check("second dialog still open", [&] { return second->isVisible(); });
        script.Add("second cancelled", [&] {
            second->findChild<QPushButton*>(QStringLiteral("2"))->click();
            return true;
        });
        EXPECT_EQ(script.Run(), "");
    }
}

// The parameter page's confirmation waits in one window while a set-value
// dialog is answered in another.
TEST_F(WindowDialogs, ASetValueDialogIsAnsweredWhileAnotherWindowsConfirmationIsOpen) {
    Script script;
    QMessageBox* confirmation = nullptr;
    DIALOG_SET_VALUE* dialog = nullptr;
    const std::size_t param_writes = ParamWrites(*encoder_device_);
    script.Add("upload clicked", [&] {
        ClickLater(Param(encoder_)->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD));
        return true;
    });
    script.Add(
        "confirmation up",
        [&] { return (confirmation = BoxOf(encoder_, "Do you want to upload the settings?")) != nullptr; }, 10s);
    script.Add("set clicked", [&] {
        ClickLater(mixed_->SetButton(1));
        return true;
    });
    script.Add("dialog up", [&] { return (dialog = DialogOf<DIALOG_SET_VALUE>(mixed_)) != nullptr; });
    script.Add("dialog answered", [&] {
        AnswerOk(dialog, QStringLiteral("3456"));
        return true;
    });
    script.Check(
        "value written", [&] { return mixed_device_->HoldingRegister(1) == 3456; }, 3s);
    script.Check("confirmation still open", [&] { return confirmation->isVisible(); });
    script.Add("confirmation answered No", [&] {
        confirmation->button(QMessageBox::No)->click();
        return true;
    });
    EXPECT_EQ(script.Run(), "");
    EXPECT_EQ(ParamWrites(*encoder_device_), param_writes);
}

// A file dialog is modal to its own window: a person's click reaches another
// window's button, and that window's dialog works.
TEST_F(WindowDialogs, AnotherWindowsButtonsWorkWhileAFileDialogIsOpen) {
    Script script;
    QFileDialog* files = nullptr;
    DIALOG_SET_VALUE* dialog = nullptr;
    script.Add("import clicked", [&] {
        ClickLater(Param(encoder_)->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT));
        return true;
    });
    script.Add(
        "file dialog up", [&] { return (files = DialogOf<QFileDialog>(encoder_)) != nullptr; }, 10s);
    AddSetValueInMixedWindow(script, dialog, 4567);
    script.Check("file dialog still open", [&] { return files->isVisible(); });
    script.Add("file dialog cancelled", [&] {
        files->reject();
        return true;
    });
    EXPECT_EQ(script.Run(), "");
}

// Delete pressed by a person in one window's file dialog: no box of Qt's
// own blocks the other windows (nor deletes anything), and another window's
// button takes a person's click.
TEST_F(WindowDialogs, AnotherWindowTakesAClickAfterDeleteInAFileDialog) {
    const std::filesystem::path folder = dir_.path() / "files";
    std::filesystem::create_directory(folder);
    const std::filesystem::path kept = folder / (std::string("kept.") + kEncoder.type);
    test_support::WriteFile(kept, "kept");
    Script script;
    QFileDialog* files = nullptr;
    DIALOG_SET_VALUE* dialog = nullptr;
    script.Add("export clicked", [&] {
        ClickLater(Param(encoder_)->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT));
        return true;
    });
    script.Add(
        "file dialog up", [&] { return (files = DialogOf<QFileDialog>(encoder_)) != nullptr; }, 10s);
    script.Add("file dialog on the folder", [&] {
        files->setDirectory(QString::fromStdString(folder.string()));
        return true;
    });
    QListView* list = nullptr;
    QModelIndex index;
    script.Add(
        "file listed",
        [&] {
            list = files->findChild<QListView*>(QStringLiteral("listView"));
            auto* model = qobject_cast<QFileSystemModel*>(list->model());
            index = model->index(QString::fromStdString(kept.string()));
            return index.isValid() && list->visualRect(index).isValid();
        },
        10s);
    script.Add("file clicked by a person",
               [&] { return ClickAt(list->viewport()->mapToGlobal(list->visualRect(index).center())); });
    script.Add(
        "file selected",
        [&] {
            if (list->currentIndex() != index) list->setCurrentIndex(index);
            // Away from the name field, as a person's Tab would (the view
            // passes its focus on to the dialog's other view).
            list->setFocus(Qt::TabFocusReason);
            return QApplication::activeWindow() == files && list->currentIndex() == index &&
                   qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr;
        },
        10s);
    script.Add("Delete pressed by a person", [&] { return RunTool("xdotool", {"key", "--clearmodifiers", "Delete"}); });
    AddSetValueInMixedWindow(script, dialog, 5678);
    script.Check("file dialog still open", [&] { return files->isVisible(); });
    script.Add("file dialog cancelled", [&] {
        files->reject();
        return true;
    });
    EXPECT_EQ(script.Run(), "");
    EXPECT_TRUE(std::filesystem::exists(kept));
}

// A close request from the desktop to a window with one of its own dialogs
// or boxes open: the window is gone within a second, and the dialog's answer
// is Cancel or No.
TEST_F(WindowDialogs, ACloseRequestClosesAWindowWithItsOwnDialogOpenAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<bool()> up;
    };
    DIALOG_SET_VALUE* typed = nullptr;
    const std::vector<Case> cases = {
        {"set-value dialog with a typed value", [&] { ClickLater(mixed_->SetButton(3)); },
         [&] {
             typed = DialogOf<DIALOG_SET_VALUE>(mixed_);
             if (typed) typed->ValueEdit()->setText(QStringLiteral("4321"));
             return typed != nullptr;
         }},
        {"upload confirmation", [&] { ClickLater(Param(mixed_)->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)); },
         [&] { return BoxOf(mixed_, "Do you want to upload the settings?") != nullptr; }},
        {"file dialog", [&] { ClickLater(Param(mixed_)->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)); },
         [&] { return DialogOf<QFileDialog>(mixed_) != nullptr || DialogOf<QMessageBox>(mixed_) != nullptr; }},
        // The upload is confirmed; its result stays open.
        {"upload result", [&] { ClickLater(Param(mixed_)->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)); },
         [&] {
             if (QMessageBox* ask = BoxOf(mixed_, "Do you want to upload the settings?")) {
                 ask->button(QMessageBox::Yes)->click();
             }
             return BoxOf(mixed_, "Settings have been uploaded to the device.") != nullptr;
         }},
        // Last: the device goes for good.
        {"reconnection question",
         [&] {
             mixed_device_->RefuseConnections();
             mixed_device_->DropConnections();
         },
         // The I/O windows ask in Chinese only.
         [&] {
             auto* box = DialogOf<QMessageBox>(mixed_);
             return box && box->text().endsWith(QString::fromUtf8("\n连接失败！是否重连？"));
         }},
    };
    // Each case on a fresh mixed I/O window of its own device.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            mixed_ = dynamic_cast<TALOSMIVONE_DIALOG*>(
                OpenWindow(kMixed, ("00:11:22:33:77:0" + std::to_string(n)).c_str()).data());
            ASSERT_TRUE(mixed_);
            ASSERT_TRUE(frame_test::WaitUntil(
                [&] {
                    return Polling(mixed_, *mixed_device_) && mixed_->SetButton(0)->isEnabled() &&
                           Param(mixed_)->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->isEnabled();
                },
                60s));
        }
        std::size_t param_writes = 0;
        QPointer<TALOSMIVONE_DIALOG> window = mixed_;
        Script script;
        script.Add("opened", [&] {
            c.open();
            return true;
        });
        script.Add("up", c.up, 20s);
        script.Add("close requested", [&] {
            param_writes = ParamWrites(*mixed_device_);
            return RunTool("wmctrl", {"-i", "-c", QString::number(window->winId())});
        });
        script.Check(
            "closed within a second", [&] { return !window || window->Closed(); }, 1s);
        script.Check("its dialogs gone", [&] {
            return !window || (DialogOf<QDialog>(window) == nullptr && DialogOf<QMessageBox>(window) == nullptr);
        });
        EXPECT_EQ(script.Run(), "");
        ASSERT_TRUE(frame_test::WaitUntil([&] { return !window || window->Closed(); }, 10s));
        // The window's thread is gone: nothing more reaches the device.
        EXPECT_NE(mixed_device_->HoldingRegister(3), 4321);
        EXPECT_EQ(ParamWrites(*mixed_device_), param_writes);
    }
}

}  // namespace
