// The main window's test fixture: a window with its language file in a
// folder of its own, shown and active for keys.
#pragma once

#include "app/ip_address_edit.h"
#include "app/varnel_app.h"
#include "app/varnel_dlg.h"
#include "platform/net_helper.h"
#include "platform/net_helper_access.h"
#include "platform/qt/message_box.h"
#include "rigset_test_paths.h"
#include "tests/support/fifo.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_tasks.h"

#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        fs::create_directories(dir_.path() / "bin");
    }
    // The language file is written as a file job: it ends before the
    // folder goes.
    void TearDown() override { EXPECT_TRUE(test_support::WaitForFileTasks()); }

    MainWindowEnvironment Env(bool elevated = true) {
        MainWindowEnvironment env;
        env.is_elevated = [elevated] { return elevated; };
        env.language_file = {dir_.path() / "bin", dir_.path() / "config", [] { return std::string("zh-CN"); }};
        env.exit_process = [this](int code) { exit_code_ = code; };
        env.raise_priority = [] {};
        return env;
    }

    fs::path LanguageFile() const { return dir_.path() / "bin" / "language.cfg"; }

    // The window set up, shown and with the keyboard.
    static void ShowActive(CVarnelDlg& dlg) {
        dlg.OnInitDialog();
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 30000));
    }

    template <class W>
    static W* Find(QWidget& dlg, int id) {
        return dlg.findChild<W*>(QString::number(id));
    }

    TempDir dir_;
    int exit_code_ = -1;
};
