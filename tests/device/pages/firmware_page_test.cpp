// The firmware page in a stand-in window. The page and its worker run in
// the "host" namespace of a veth pair (the test's main thread enters it
// before the page exists, so the worker starts there); in.tftpd or the
// scripted peer answers on 192.0.2.2, port 69, in the "devices" namespace.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "device/pages/tab_sub_dialog_tftpclient.h"
#include "device/tftp/firmware_transfer.h"
#include "device/tftp/device_log.h"
#include "platform/qt/file_dialog.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "platform/qt/message_box.h"
#include "platform/worker.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/fakes/tftp/tftpd_process.h"
#include "tests/support/fifo.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visible_window.h"
#include "tests/support/file_tasks.h"

namespace {

using namespace std::chrono_literals;
using Page = TAB_SUB_DIALOG_TFTPCLIENT;
using Transfer = device::FirmwarePageHooks::Transfer;

template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class FirmwarePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        scope_ = std::make_unique<platform::NetNamespace::Scope>(net_->Host());
        ASSERT_TRUE(scope_->Entered());
        setenv("XDG_STATE_HOME", state_.path().c_str(), 1);

        info_.device_ipv4 = {192, 0, 2, 2};
        info_.device_ip = "192.0.2.2";
        info_.device_type = "PELIK_RUNAR";
        info_.adapter_index = 1;
        hostnet::AdapterRecord other;
        other.address_count = 1;
        other.addresses[0] = platform::MakeIpv4(10, 1, 1, 1);
        hostnet::AdapterRecord veth;
        veth.address_count = 1;
        veth.addresses[0] = net_->HostAddress();
        adapters_.Assign({other, veth});

        platform::SetFileDialogSeam([this](QWidget*, platform::FileDialogKind, const QString& filter, const QString&) {
            ++chooser_calls_;
            last_filter_ = filter;
            return chosen_;
        });
        window_ = std::make_unique<QWidget>();
        page_ = new Page(window_.get());
        page_->SetConnectionInfo(&info_);
        page_->SetAdapterTable(&adapters_);
        window_->show();
    }

    void TearDown() override {
        comm_.Stop();
        window_.reset();
        platform::SetFileDialogSeam({});
        scope_.reset();
    }

    void StartTftpd() {
        std::filesystem::create_directories(root_.path() / "log");
        std::string error;
        tftpd_ = fakes::TftpdProcess::Start(net_->Devices(), "192.0.2.2", root_.path(), &error);
        ASSERT_TRUE(tftpd_) << error;
    }
    void StartPeer(fakes::TftpScript script) {
        bool started = false;
        net_->Devices().Run([&] { started = peer_.Start(net_->DeviceAddress(), 69, script); });
        ASSERT_TRUE(started);
    }

    QPushButton* Button(const char* id) { return page_->findChild<QPushButton*>(QString::fromLatin1(id)); }
    QString Box() { return page_->LogBox()->toPlainText(); }
    bool Idle() {
        return page_->State(Transfer::Upload) == Page::RequestState::kIdle &&
               page_->State(Transfer::Log) == Page::RequestState::kIdle;
    }
    void ClickUpload(const std::filesystem::path& file) {
        chosen_ = QString::fromStdString(file.string());
        QTest::mouseClick(Button("1028"), Qt::LeftButton);
    }

    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<platform::NetNamespace::Scope> scope_;
    test_support::TempDir state_;
    test_support::TempDir root_;
    test_support::TempDir files_;
    std::unique_ptr<fakes::TftpdProcess> tftpd_;
    fakes::ScriptedTftpPeer peer_;
    ConnectionInfo info_;
    hostnet::AdapterTable adapters_;
    std::unique_ptr<QWidget> window_;
    Page* page_ = nullptr;
    std::atomic<int> chooser_calls_{0};
    QString last_filter_;
    QString chosen_;
    platform::Worker comm_;                     // a stand-in I/O window's communication thread
    std::unique_ptr<test_support::Fifo> fifo_;  // outlives the page
};

TEST_F(FirmwarePageTest, UploadsAFileToTftpd) {
    StartTftpd();
    const std::string content(70000, 'q');
    test_support::WriteFile(files_.path() / "app.rbl", content);
    EXPECT_EQ(Button("1028")->text(), QStringLiteral("上传固件"));
    ClickUpload(files_.path() / "app.rbl");
    ASSERT_TRUE(WaitUntil([&] { return chooser_calls_ == 1 && Idle() && Button("1028")->isEnabled(); }));
    EXPECT_EQ(last_filter_, QStringLiteral("PELIK_RUNAR固件(*.rbl)"));
    EXPECT_EQ(test_support::ReadFile(root_.path() / "app.rbl"), content);
    const QString box = Box();
    EXPECT_TRUE(box.startsWith(QStringLiteral("当前的本地时间和日期："))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("client IP:192.0.2.1\nserver IP:192.0.2.2\n")));
    EXPECT_TRUE(box.contains(QStringLiteral("Send the 137/137 block \nSend file end.\n")));
    EXPECT_TRUE(page_->LogBox()->isReadOnly());
    EXPECT_TRUE(page_->LogBox()->isEnabled());
    // tp.log lies in the state folder.
    const std::string tp = test_support::ReadFile(state_.path() / "rigset" / "tp.log");
    EXPECT_NE(tp.find("INFO: upload app.rbl, mode: octet, size: 68.4 kB"), std::string::npos);
}

TEST_F(FirmwarePageTest, CancelledFileChoiceSendsNothing) {
    StartPeer({});
    chosen_.clear();
    QTest::mouseClick(Button("1028"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return chooser_calls_ == 1 && Idle(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(peer_.Received().empty());
    EXPECT_TRUE(Box().isEmpty());
}

TEST_F(FirmwarePageTest, LogButtonAppearsInAdministratorModeAndFetchesTheLog) {
    StartTftpd();
    test_support::WriteFile(root_.path() / "log" / "sys.log", "boot ok\r\nlink up\n");
    EXPECT_TRUE(Button("1029")->isHidden());
    EXPECT_EQ(Button("1029")->text(), QStringLiteral("获取日志"));
    page_->EnableAdminMode();
    ASSERT_TRUE(WaitUntil([&] { return !Button("1029")->isHidden(); }));
    QTest::mouseClick(Button("1029"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Idle() && Box().contains(QStringLiteral("link up")); }));
    const QString box = Box();
    EXPECT_TRUE(box.contains(QStringLiteral("\n\n\n\n\n\n****日志获取完成****\nboot ok\nlink up\n")))
        << box.toStdString();
    EXPECT_EQ(test_support::ReadFile(state_.path() / "rigset" / "sys.log"), "boot ok\r\nlink up\n");
    EXPECT_TRUE(Button("1029")->isEnabled());
}

TEST_F(FirmwarePageTest, FailedLogReadKeepsThePreviousLogAndSaysSo) {
    StartTftpd();  // serves no log
    std::filesystem::create_directories(state_.path() / "rigset");
    test_support::WriteFile(state_.path() / "rigset" / "sys.log", "older\n");
    page_->EnableAdminMode();
    ASSERT_TRUE(WaitUntil([&] { return !Button("1029")->isHidden(); }));
    QTest::mouseClick(Button("1029"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Idle() && Box().contains(QStringLiteral("日志获取失败")); }));
    EXPECT_FALSE(Box().contains(QStringLiteral("日志获取完成")));
    EXPECT_FALSE(Box().contains(QStringLiteral("older")));
    EXPECT_EQ(test_support::ReadFile(state_.path() / "rigset" / "sys.log"), "older\n");
    EXPECT_TRUE(Button("1028")->isEnabled());
}

// The notification's text that the page's window speaks last (empty when it
// spoke none).
QString Spoken(QWidget* window) {
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
        if (face != nullptr && face->role() == QAccessible::Notification) return face->text(QAccessible::Name);
    }
    return {};
}

// Space on Get Log, by keys alone: the focus stays on the button (a control
// after the page must not catch it while the page is busy), the result is
// spoken, and the log is read by the arrow keys from its first line.
TEST_F(FirmwarePageTest, TheLogFetchKeepsTheFocusOnItsButtonSaysItsResultAndIsReadByKeys) {
    StartTftpd();
    test_support::WriteFile(root_.path() / "log" / "sys.log", "boot ok\r\nlink up\n");
    auto* after = new QPushButton(QStringLiteral("Motion Mode"), window_.get());
    after->show();
    page_->EnableAdminMode();
    ASSERT_TRUE(WaitUntil([&] { return !Button("1029")->isHidden(); }));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QPushButton* button = Button("1029");
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return button->hasFocus(); }));
    QTest::keyClick(button, Qt::Key_Space);
    bool kept = true;
    ASSERT_TRUE(WaitUntil([&] {
        kept = kept && button->hasFocus();
        return Idle() && !page_->ShowingLog() && Box().contains(QStringLiteral("link up"));
    }));
    EXPECT_TRUE(kept) << "the focus left the button for "
                      << (QApplication::focusWidget() == after ? "the next control" : "another");
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(Spoken(window_.get()), QStringLiteral("日志获取完成，共2行"));
    // The log, read-only, takes the caret from the keys.
    QPlainTextEdit* log = page_->LogBox();
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_TRUE(log->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    log->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return log->hasFocus(); }));
    QTest::keyClick(log, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(log->textCursor().blockNumber(), 0);
    const int last = log->document()->blockCount() - 1;
    QTest::keyClick(log, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(log->textCursor().blockNumber(), last);
    QTest::keyClick(log, Qt::Key_Up);
    EXPECT_EQ(log->textCursor().blockNumber(), last - 1);
    EXPECT_EQ(log->textCursor().block().text(), QStringLiteral("link up"));
}

TEST_F(FirmwarePageTest, AFailedLogFetchIsSpoken) {
    StartTftpd();  // serves no log
    page_->EnableAdminMode();
    ASSERT_TRUE(WaitUntil([&] { return !Button("1029")->isHidden(); }));
    QTest::mouseClick(Button("1029"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Idle() && Box().contains(QStringLiteral("日志获取失败")); }));
    ASSERT_TRUE(WaitUntil([&] { return !Spoken(window_.get()).isEmpty(); }));
    EXPECT_EQ(Spoken(window_.get()), QStringLiteral("日志获取失败"));
}

TEST_F(FirmwarePageTest, EnglishTextsOnlyAfterApplyPageTexts) {
    info_.language_index = Language::English;
    StartPeer({});
    test_support::WriteFile(files_.path() / "固件.rbl", "x");
    page_->ApplyPageTexts();
    EXPECT_EQ(Button("1028")->text(), QStringLiteral("Upload Firmware"));
    EXPECT_EQ(Button("1029")->text(), QStringLiteral("获取日志"));
    ClickUpload(files_.path() / "固件.rbl");
    ASSERT_TRUE(WaitUntil([&] { return chooser_calls_ == 1 && Idle(); }));
    EXPECT_EQ(last_filter_, QStringLiteral("PELIK_RUNARFirmware (*.rbl)"));
    EXPECT_TRUE(Box().contains(QStringLiteral("Invalid file name!\n"))) << Box().toStdString();
    EXPECT_TRUE(Box().startsWith(QStringLiteral("Current Local Time and Date:")));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(peer_.Received().empty());
}

TEST_F(FirmwarePageTest, ButtonsAreIgnoredWhileARequestIsPending) {
    fakes::TftpScript silent;
    silent.silent = true;
    StartPeer(silent);
    test_support::WriteFile(files_.path() / "fw.rbl", "abc");
    device::tftp::Timings quick;
    quick.ack_wait = 400ms;
    page_->SetTimings(quick);
    page_->EnableAdminMode();
    ClickUpload(files_.path() / "fw.rbl");
    ASSERT_TRUE(WaitUntil([&] { return !peer_.Received().empty(); }));
    // Busy: the log box is disabled (the clicked button, which has the
    // focus, stays enabled and keeps it).
    EXPECT_FALSE(page_->LogBox()->isEnabled());
    page_->OnGetLogClicked();
    page_->OnUploadClicked();
    EXPECT_EQ(page_->State(Transfer::Log), Page::RequestState::kIdle);
    EXPECT_EQ(page_->State(Transfer::Upload), Page::RequestState::kServing);
    // The device never answers: the upload fails and the buttons come back.
    ASSERT_TRUE(WaitUntil([&] { return Idle() && Button("1028")->isEnabled(); }));
    EXPECT_TRUE(Box().contains(QStringLiteral("Could not receive from server.\n")));
    EXPECT_EQ(chooser_calls_, 1);
}

TEST_F(FirmwarePageTest, EachRequestIsServedOnceByWorkerOrCommunicationThread) {
    chosen_.clear();  // every choice is cancelled: a quick service
    std::atomic<int> served_by_comm{0};
    comm_.Start([&](platform::StopToken stop) {
        while (!stop.stop_requested()) {
            const int before = chooser_calls_;
            page_->Serve(Transfer::Upload, stop);
            page_->Serve(Transfer::Log, stop);
            if (chooser_calls_ != before) ++served_by_comm;
            std::this_thread::yield();
        }
    });
    constexpr int kRequests = 40;
    for (int i = 0; i < kRequests; ++i) {
        page_->OnUploadClicked();
        ASSERT_TRUE(WaitUntil([&] { return Idle(); })) << i;
    }
    EXPECT_EQ(chooser_calls_, kRequests);
    comm_.Stop();
}

TEST_F(FirmwarePageTest, ClosingDuringATransferReturnsAtOnce) {
    fakes::TftpScript silent;
    silent.silent = true;
    StartPeer(silent);
    test_support::WriteFile(files_.path() / "fw.rbl", std::string(5000, 'z'));
    // The window's communication thread serves the request here.
    comm_.Start([&](platform::StopToken stop) {
        while (!stop.stop_requested()) {
            page_->Serve(Transfer::Upload, stop);
            platform::SleepFor(stop, 1ms);
        }
    });
    ClickUpload(files_.path() / "fw.rbl");
    ASSERT_TRUE(WaitUntil([&] { return !peer_.Received().empty(); }));
    const auto started = std::chrono::steady_clock::now();
    comm_.Stop();
    page_->OnCancel();
    window_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

// An upload stopped halfway by the window's closing tells the device with an
// ERROR, so that the device ends the transfer at once.
TEST_F(FirmwarePageTest, ClosingDuringAnUploadSendsTheDeviceAnError) {
    // ACK 0 to ACK 2 go out (sent datagrams 1 to 3), no later one.
    fakes::TftpScript script;
    for (int sent = 4; sent <= 20; ++sent) script.drop_sent.insert(sent);
    StartPeer(script);
    test_support::WriteFile(files_.path() / "fw.rbl", std::string(10 * 512, 'z'));
    ClickUpload(files_.path() / "fw.rbl");
    // The request and DATA 1 to 3 have come.
    ASSERT_TRUE(WaitUntil([&] { return peer_.DataCount(3) > 0; }));
    window_.reset();  // the page's destructor stops and joins its worker
    auto errors = [&] {
        const std::vector<fakes::TftpRecord> received = peer_.Received();
        return std::count_if(received.begin(), received.end(),
                             [](const fakes::TftpRecord& r) { return r.opcode == 5; });
    };
    ASSERT_TRUE(WaitUntil([&] { return errors() > 0; }, 5s));
    EXPECT_EQ(errors(), 1);
}

TEST_F(FirmwarePageTest, ClosingWhileTheWorkerWaitsForTheDevice) {
    fakes::TftpScript silent;
    silent.silent = true;
    StartPeer(silent);
    page_->EnableAdminMode();
    ASSERT_TRUE(WaitUntil([&] { return !Button("1029")->isHidden(); }));
    QTest::mouseClick(Button("1029"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !peer_.Received().empty(); }));
    const auto started = std::chrono::steady_clock::now();
    window_.reset();  // the page's destructor stops and joins its worker
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

// A folder or a named pipe chosen as firmware file is refused at once with
// the page's file error and its tp.log line; nothing goes to the device.
// (A pipe would hold the worker in open() until someone wrote into it; the
// pipe here lets such a reader go after 3 s, so that the test fails rather
// than hangs.)
TEST_F(FirmwarePageTest, FolderOrNamedPipeAsFirmwareIsRefused) {
    StartPeer({});
    std::filesystem::create_directory(files_.path() / "folder.rbl");
    fifo_ = std::make_unique<test_support::Fifo>(files_.path() / "pipe.rbl", 3s);
    ASSERT_TRUE(fifo_->Made());
    int calls = 0;
    for (const char* name : {"folder.rbl", "pipe.rbl"}) {
        SCOPED_TRACE(name);
        const auto path = files_.path() / name;
        ClickUpload(path);
        ++calls;
        ASSERT_TRUE(WaitUntil([&] { return chooser_calls_ == calls && Idle() && Button("1028")->isEnabled(); }));
        const QString error = QStringLiteral("Open file \"%1\" error.\n").arg(QString::fromStdString(path.string()));
        EXPECT_TRUE(Box().contains(error)) << Box().toStdString();
        EXPECT_FALSE(Box().contains(QStringLiteral("Send file end.")));
        const std::string tp = test_support::ReadFile(state_.path() / "rigset" / "tp.log");
        EXPECT_NE(tp.find(std::string("  ERROR: upload ") + name + ", mode: octet, Open file \""), std::string::npos)
            << tp;
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(peer_.Received().empty());
}

TEST_F(FirmwarePageTest, AnEmptyFirmwareFileIsRefusedWithABoxBeforeAnyRequest) {
    StartPeer({});
    test_support::WriteFile(files_.path() / "empty.rbl", "");
    std::vector<platform::BoxRequest> boxes;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
        boxes.push_back(r);
        return platform::BoxResult::Ok;
    });
    ClickUpload(files_.path() / "empty.rbl");
    ASSERT_TRUE(WaitUntil([&] { return chooser_calls_ == 1 && Idle() && !boxes.empty(); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "固件文件为空，未向设备发送任何内容。");
    EXPECT_EQ(boxes[0].caption, "固件升级");
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Warning);
    EXPECT_TRUE(Button("1028")->isEnabled());
    // The worker is idle again: it sent nothing and will send nothing.
    EXPECT_TRUE(peer_.Received().empty());
    EXPECT_TRUE(Box().isEmpty());
}

TEST_F(FirmwarePageTest, ClosingWhileANamedPipeIsChosenReturnsAtOnce) {
    StartPeer({});
    fifo_ = std::make_unique<test_support::Fifo>(files_.path() / "pipe.rbl", 3s);
    ASSERT_TRUE(fifo_->Made());
    ClickUpload(fifo_->path());
    ASSERT_TRUE(WaitUntil([&] { return chooser_calls_ == 1; }));
    std::this_thread::sleep_for(100ms);  // the worker goes on to the file
    const auto started = std::chrono::steady_clock::now();
    window_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_TRUE(peer_.Received().empty());
}

// The log is read as a file job: a pipe in its place is refused without
// waiting for a writer (the pipe lets a waiting reader go after 5 s).
TEST_F(FirmwarePageTest, ShowLogFileOfAMissingFileOrAPipeShowsTheErrorBox) {
    fifo_ = std::make_unique<test_support::Fifo>(files_.path() / "pipe.log", 5s);
    ASSERT_TRUE(fifo_->Made());
    for (const char* name : {"none.log", "pipe.log"}) {
        SCOPED_TRACE(name);
        std::vector<platform::BoxRequest> boxes;
        platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
            boxes.push_back(r);
            return platform::BoxResult::Ok;
        });
        const auto started = std::chrono::steady_clock::now();
        page_->ShowLogFile(QString::fromStdString((files_.path() / name).string()));
        ASSERT_TRUE(test_support::WaitForFileTasks());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_FALSE(page_->ShowingLog());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "无法打开文件");
        EXPECT_EQ(boxes[0].caption, "打开文件失败");
        EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Error);
    }
    EXPECT_TRUE(Box().isEmpty());
}

// The page's file dialog opens without a word from Qt about an empty
// picture (an icon that the dialog scales for its side bar and its lists).
std::mutex g_messages_mutex;
std::vector<std::string> g_messages;

void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(g_messages_mutex);
    g_messages.push_back(text.toStdString());
}

TEST_F(FirmwarePageTest, TheFileDialogOpensWithoutANullPixmap) {
    platform::SetFileDialogSeam({});
    {
        std::lock_guard lock(g_messages_mutex);
        g_messages.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    QTest::mouseClick(Button("1028"), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    const bool opened = WaitUntil([&] { return (dialog = test_support::VisibleWindow<QFileDialog>()) != nullptr; });
    if (opened) dialog->grab();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(opened);
    {
        std::lock_guard lock(g_messages_mutex);
        for (const std::string& message : g_messages) {
            EXPECT_EQ(message.find("null pixmap"), std::string::npos) << message;
        }
    }
    dialog->reject();
    ASSERT_TRUE(WaitUntil([&] { return Idle() && Button("1028")->isEnabled(); }));
    EXPECT_TRUE(Box().isEmpty());
}

// The transfer's lines for the log box, as the client writes them.
class RecordedBox : public device::tftp::TransferReport {
public:
    void ClearBox() override { text.clear(); }
    void Box(std::string_view line) override { text += line; }
    void Console(std::string_view) override {}
    std::string text;
};

// The lines of a text from its `from`th on, with the time stamps, times and
// speeds that it tells as "#".
std::vector<std::string> LinesOf(const std::string& text, std::size_t from) {
    static const std::regex kMeasured(
        R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}|[0-9]+\.[0-9]+ (s|kB/s)\b)");
    std::vector<std::string> lines;
    std::size_t index = 0;
    for (std::size_t start = 0; start < text.size(); ++index) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (index >= from) {
            lines.push_back(std::regex_replace(text.substr(start, end - start), kMeasured, "#"));
        }
        start = end + 1;
    }
    return lines;
}

// Many blocks: while the user-interface thread is held, the worker hands the
// log box's text over once, however many blocks go; the box takes text no
// more often than it was handed over. The box and tp.log hold the same
// lines, in the same order, as the client writes for the same upload.
TEST_F(FirmwarePageTest, ManyBlocksHandTheLogBoxOverAFewTimesWithEveryLine) {
    StartTftpd();
    constexpr int kBlocks = 4001;
    const std::string content(std::size_t{kBlocks - 1} * 512 + 100, 'm');
    test_support::WriteFile(files_.path() / "big.rbl", content);
    const std::filesystem::path arrived = root_.path() / "big.rbl";
    const auto arrived_whole = [&] {
        std::error_code ec;
        return std::filesystem::file_size(arrived, ec) == content.size();
    };
    ClickUpload(files_.path() / "big.rbl");
    ASSERT_TRUE(WaitUntil([&] { return !page_->LogBox()->isEnabled(); }));
    const int hand_offs_before = page_->BoxHandOffs();
    // The user-interface thread takes no event until the device has every
    // block.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!arrived_whole() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(arrived_whole());
    EXPECT_LE(page_->BoxHandOffs() - hand_offs_before, 1);
    ASSERT_TRUE(WaitUntil([&] { return Idle() && Button("1028")->isEnabled(); }));
    EXPECT_LE(page_->BoxUpdates(), page_->BoxHandOffs() + 1);
    EXPECT_LT(page_->BoxHandOffs(), kBlocks / 10);
    const std::string shown = Box().toStdString();
    const std::string tp_page = test_support::ReadFile(state_.path() / "rigset" / "tp.log");

    // The client alone, for the same upload.
    std::filesystem::remove(arrived);
    device::tftp::TransferSetup setup;
    setup.kind = device::tftp::TransferKind::kUpload;
    setup.device_ipv4 = info_.device_ipv4;
    setup.adapter = adapters_.Record(info_.adapter_index);
    setup.firmware_path = files_.path() / "big.rbl";
    setup.state_dir = state_.path() / "rigset";
    RecordedBox recorded;
    ASSERT_EQ(device::tftp::RunTransfer(setup, recorded, platform::StopToken()).result, device::tftp::Result::kDone);
    std::string expected = recorded.text;
    std::erase(expected, '\r');
    const std::string tp_both = test_support::ReadFile(state_.path() / "rigset" / "tp.log");
    ASSERT_TRUE(tp_both.starts_with(tp_page));
    // The first two lines tell the local time.
    EXPECT_EQ(LinesOf(shown, 2), LinesOf(expected, 2));
    EXPECT_NE(shown.find("Send the 1/4001 block \nSend the 2/4001 block \n"), std::string::npos);
    EXPECT_NE(shown.find("Send the 4001/4001 block \nSend file end.\n"), std::string::npos);
    EXPECT_EQ(LinesOf(tp_page, 0), LinesOf(tp_both.substr(tp_page.size()), 0));
    EXPECT_FALSE(tp_page.empty());
}

// A log of megabytes goes into the box a piece per pass of the event loop:
// the box is seen part-filled while the page is still busy, and ends with
// the text one insertion would give.
TEST_F(FirmwarePageTest, ALongLogGoesIntoTheBoxInPiecesAndEndsWhole) {
    std::string bytes;
    for (int line = 0; bytes.size() < std::size_t{4} * 1024 * 1024; ++line) {
        bytes += "line " + std::to_string(line) + (line % 3 == 0 ? " 设备\r\n" : " ok\n");
    }
    bytes += "last without a line end";
    const auto path = files_.path() / "long.log";
    test_support::WriteFile(path, bytes);
    const std::string shown = device::tftp::DeviceLogText(bytes);
    QPlainTextEdit whole;
    {
        QTextCursor cursor(whole.document());
        cursor.insertText(QString::fromLocal8Bit(shown.data(), static_cast<qsizetype>(shown.size())));
    }

    page_->ShowLogFile(QString::fromStdString(path.string()));
    EXPECT_FALSE(Button("1028")->isEnabled());
    bool part_filled = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (page_->ShowingLog() && !page_->LogBox()->document()->isEmpty()) part_filled = true;
            return !page_->ShowingLog();
        },
        120s));
    EXPECT_TRUE(part_filled);
    EXPECT_TRUE(Box() == whole.toPlainText());
    EXPECT_TRUE(Button("1028")->isEnabled());
}

}  // namespace
