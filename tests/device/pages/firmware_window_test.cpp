// The firmware page inside the debug windows: every window class hosts it,
// the 16/16 window's communication thread serves its requests too, and
// closing the window during a transfer returns at once. The fake Modbus
// device and the scripted TFTP peer share the test's network namespace
// (127.0.0.1, ports 50002 and 69).

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <atomic>

#include "device/pages/tab_sub_dialog_tftpclient.h"
#include "platform/qt/file_dialog.h"
#include "device/windows/io16/talos_gra_one_dialog.h"
#include "device/windows/window_registry.h"
#include "discovery/adapter_table.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/support/temp_dir.h"

namespace {

using frame_test::FrameFixture;
using frame_test::WaitUntil;
using namespace std::chrono_literals;
using Page = TAB_SUB_DIALOG_TFTPCLIENT;

class FirmwareWindow : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
        hostnet::AdapterRecord loopback;
        loopback.address_count = 1;
        loopback.addresses[0] = platform::MakeIpv4(127, 0, 0, 1);
        adapters_.Assign({loopback});
        platform::SetFileDialogSeam([this](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
            ++chooser_calls_;
            return chosen_;
        });
    }
    void TearDown() override {
        FrameFixture::TearDown();
        platform::SetFileDialogSeam({});
        peer_.Stop();
    }

    ConnectionInfo TftpInfo() const {
        ConnectionInfo info = Info();
        info.device_ipv4 = {127, 0, 0, 1};
        info.adapter_index = 0;
        return info;
    }
    TALOSGRAONE_DIALOG* Open() {
        auto* w = new TALOSGRAONE_DIALOG(TftpInfo());
        w->SetAdapterTable(&adapters_);
        Start(w);
        return w;
    }
    Page* FirmwarePage() { return dynamic_cast<Page*>(window_->FirmwarePage()); }
    void ClickUpload(const std::filesystem::path& file) {
        chosen_ = QString::fromStdString(file.string());
        QTest::mouseClick(FirmwarePage()->findChild<QPushButton*>(QStringLiteral("1028")), Qt::LeftButton);
    }

    test_support::TempDir state_;
    test_support::TempDir files_;
    hostnet::AdapterTable adapters_;
    fakes::ScriptedTftpPeer peer_;
    std::atomic<int> chooser_calls_{0};
    QString chosen_;
};

TEST_F(FirmwareWindow, EveryWindowClassHostsTheFirmwarePage) {
    for (const device::WindowClassEntry& entry : device::WindowRegistry()) {
        SCOPED_TRACE(entry.class_name);
        std::unique_ptr<device::DebugWindowFrame> window(entry.make(TftpInfo()));
        ASSERT_NE(window->FirmwarePage(), nullptr);
        EXPECT_NE(dynamic_cast<Page*>(window->FirmwarePage()), nullptr);
        window->OnCancel();
    }
}

TEST_F(FirmwareWindow, UploadFromTheIoWindowIsServedOnce) {
    ASSERT_TRUE(peer_.Start(platform::MakeIpv4(127, 0, 0, 1), 69, {}));
    test_support::WriteFile(files_.path() / "io.rbl", std::string(3000, 'i'));
    Open();
    ASSERT_TRUE(WaitUntil([&] { return window_->State() == LinkState::Poll; }));
    ClickUpload(files_.path() / "io.rbl");
    ASSERT_TRUE(WaitUntil([&] {
        return chooser_calls_ == 1 && FirmwarePage()->State(Page::Transfer::Upload) == Page::RequestState::kIdle;
    }));
    ASSERT_TRUE(WaitUntil([&] { return peer_.WriteComplete(); }));
    EXPECT_EQ(peer_.Written(), std::string(3000, 'i'));
    EXPECT_EQ(chooser_calls_, 1);
    // The window goes on polling afterwards.
    const std::size_t before = device_->RequestCount();
    EXPECT_TRUE(WaitUntil([&] { return device_->RequestCount() > before + 5; }));
}

// Escape on a page's button neither presses it nor closes the window; Enter
// presses it, once, and the window stays.
TEST_F(FirmwareWindow, EnterPressesAPageButtonAndEscapeDoesNothing) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return window_->State() == LinkState::Poll; }));
    auto* upload = FirmwarePage()->findChild<QPushButton*>(QStringLiteral("1028"));
    ASSERT_NE(upload, nullptr);
    window_->Tabs()->setCurrentWidget(FirmwarePage());
    window_->activateWindow();
    upload->setFocus();
    QTest::keyClick(upload, Qt::Key_Escape);
    frame_test::Spin(50ms);
    EXPECT_EQ(chooser_calls_, 0);
    EXPECT_EQ(FirmwarePage()->State(Page::Transfer::Upload), Page::RequestState::kIdle);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->SessionRunning());
    // No file chosen: the upload ends without a transfer.
    chosen_.clear();
    QTest::keyClick(upload, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return chooser_calls_ == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return FirmwarePage()->State(Page::Transfer::Upload) == Page::RequestState::kIdle; }));
    frame_test::Spin(50ms);
    EXPECT_EQ(chooser_calls_, 1);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->SessionRunning());
}

// The upload button is off while its upload runs; the focus comes back to
// it when the upload ends, not to the window's first control.
TEST_F(FirmwareWindow, TheFocusIsBackOnUploadWhenTheUploadEnds) {
    ASSERT_TRUE(peer_.Start(platform::MakeIpv4(127, 0, 0, 1), 69, {}));
    test_support::WriteFile(files_.path() / "io.rbl", std::string(3000, 'i'));
    Open();
    ASSERT_TRUE(WaitUntil([&] { return window_->State() == LinkState::Poll; }));
    auto* upload = FirmwarePage()->findChild<QPushButton*>(QStringLiteral("1028"));
    ASSERT_NE(upload, nullptr);
    window_->Tabs()->setCurrentWidget(FirmwarePage());
    upload->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(window_->focusWidget(), upload);
    ClickUpload(files_.path() / "io.rbl");
    ASSERT_TRUE(WaitUntil([&] { return peer_.WriteComplete(); }));
    ASSERT_TRUE(WaitUntil([&] {
        return FirmwarePage()->State(Page::Transfer::Upload) == Page::RequestState::kIdle && upload->isEnabled();
    }));
    frame_test::Spin(50ms);
    EXPECT_EQ(window_->focusWidget(), upload);
}

TEST_F(FirmwareWindow, ClosingDuringAnUploadReturnsInUnderOneSecond) {
    fakes::TftpScript silent;
    silent.silent = true;
    ASSERT_TRUE(peer_.Start(platform::MakeIpv4(127, 0, 0, 1), 69, silent));
    test_support::WriteFile(files_.path() / "fw.rbl", std::string(3000, 'f'));
    Open();
    ASSERT_TRUE(WaitUntil([&] { return window_->State() == LinkState::Poll; }));
    ClickUpload(files_.path() / "fw.rbl");
    ASSERT_TRUE(WaitUntil([&] { return !peer_.Received().empty(); }));
    EXPECT_LT(CloseTimed(), 1000ms);
}

TEST_F(FirmwareWindow, ClosingDuringALogReadReturnsInUnderOneSecond) {
    fakes::TftpScript silent;
    silent.silent = true;
    ASSERT_TRUE(peer_.Start(platform::MakeIpv4(127, 0, 0, 1), 69, silent));
    Open();
    ASSERT_TRUE(WaitUntil([&] { return window_->State() == LinkState::Poll; }));
    // The I/O windows never unlock the log button; the request is raised directly.
    FirmwarePage()->OnGetLogClicked();
    ASSERT_TRUE(WaitUntil([&] { return !peer_.Received().empty(); }));
    EXPECT_LT(CloseTimed(), 1000ms);
}

}  // namespace
