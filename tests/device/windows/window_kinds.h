#pragma once

// The debug window kinds the window tests run over, and one of them opened as
// the opener does, without a session.

#include "device/frame/debug_window_frame.h"
#include "device/windows/window_registry.h"
#include "discovery/connection_info.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <cstdint>

namespace window_kinds {

using device::WindowFamily;

struct Kind {
    WindowFamily family;
    const char* name;
};
constexpr Kind kKinds[] = {{WindowFamily::DigitalIo16, "16/16 I/O"},
                           {WindowFamily::MixedIo, "mixed I/O"},
                           {WindowFamily::Encoder, "encoder"},
                           {WindowFamily::MotorDriver, "motor driver"}};

// A window of `kind` opened as the opener does, on `screen`, without a
// session: its layout is all that counts here.
struct OpenWindow {
    // `screen`: where the window opens; none for the primary screen.
    // `motor_sub_model`: the motor driver's family (1 to 3).
    OpenWindow(const Kind& kind, int language, QScreen* screen = nullptr, std::uint8_t motor_sub_model = 1) {
        ConnectionInfo info;
        info.device_ip = "192.0.2.2";
        info.device_type = "DEVICE";
        info.firmware_version = "1.0.3";
        info.motor_sub_model = motor_sub_model;
        info.language_index = LanguageFromIndex(language);
        window = device::FindWindowClass(kind.family)->make(info);
        if (screen != nullptr) window->setScreen(screen);
        window->Create();
        window->show();
        QApplication::processEvents();
    }
    ~OpenWindow() {
        window->OnCancel();
        delete window;
    }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    // Shows the tab that holds `page` and lays it out.
    void ShowPage(QWidget* page) const {
        QTabWidget* tabs = window->Tabs();
        tabs->setCurrentIndex(tabs->indexOf(page));
        QApplication::processEvents();
    }
    QWidget* ParamGrid() const { return window->ParamPage()->PageWidget()->findChild<QAbstractItemView*>(); }
    QWidget* LogBox() const { return window->FirmwarePage()->PageWidget()->findChild<QPlainTextEdit*>(); }

    device::DebugWindowFrame* window;
};

}  // namespace window_kinds
