#pragma once

// What the main window's tests on a real X screen (or under a Wayland
// compositor) share: a network namespace
// of their own, the program's English set-up, a box script that answers and
// records every box (none belongs to these tests, so each one fails the
// test), and the main window made as the program makes it.

#include "app/varnel_app.h"
#include "app/varnel_dlg.h"
#include "platform/net_namespace.h"
#include "platform/qt/message_box.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

#include <QGuiApplication>
#include <QLocale>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class RealDisplayMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        ASSERT_EQ(QGuiApplication::platformName(), platform_) << "needs the real-display runner";
        CVarnelApp::SetUpApplication(QLocale(QLocale::English));
        std::string error;
        ns_ = netns_fixture::CreateNamespace(&error);
        RIGSET_NETNS_REQUIRE(ns_, error);
        scope_ = std::make_unique<platform::NetNamespace::Scope>(*ns_);
        ASSERT_TRUE(scope_->Entered());
        box_script_ = std::make_unique<platform::ScopedMessageBoxScript>([this](const platform::BoxRequest& r) {
            boxes_.push_back(r.caption + ": " + r.text);
            return r.buttons == platform::BoxButtons::YesNo ? platform::BoxResult::No : platform::BoxResult::Ok;
        });
    }

    // The devices of a test go after the main window and before the namespace:
    // a test that has some stops them in its own TearDown after CloseMainWindow.
    void TearDown() override {
        CloseMainWindow();
        scope_.reset();
        ns_.reset();
        box_script_.reset();
        for (const std::string& box : boxes_) ADD_FAILURE() << "box: " << box;
    }

    void CloseMainWindow() {
        if (dlg_) dlg_->OnCancel();
        dlg_.reset();
    }

    // The main window in `language` ("en", "zh") as the program makes it,
    // not started yet.
    void MakeMainWindow(const char* language) {
        std::filesystem::create_directories(dir_.path() / "bin");
        test_support::WriteFile(dir_.path() / "bin" / "language.cfg", language);
        MainWindowEnvironment env;
        env.is_elevated = [] { return true; };
        env.language_file = {dir_.path() / "bin", dir_.path() / "config", [] { return std::string("en-US"); }};
        env.exit_process = [](int) {};
        env.raise_priority = [] {};
        dlg_ = std::make_unique<CVarnelDlg>(env);
    }

    // The platform the runner gives: xcb (real_display.sh), wayland
    // (wayland_display.sh).
    const char* platform_ = "xcb";
    test_support::TempDir dir_;
    std::unique_ptr<platform::NetNamespace> ns_;
    std::unique_ptr<platform::NetNamespace::Scope> scope_;
    std::unique_ptr<CVarnelDlg> dlg_;
    std::unique_ptr<platform::ScopedMessageBoxScript> box_script_;
    std::vector<std::string> boxes_;
};
