// A folder whose every read, write, sync and rename waits until the test lets
// it go, as a USB stick or a network folder that takes seconds does. While a
// window's export, its language file or its device log waits there, the
// 16/16 window beside it goes on polling the fake device and takes clicks;
// the waiting window shows itself busy and closes at once when asked. Each
// file ends whole or not at all.

#include "app/varnel_dlg.h"
#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "device/frame/led_images.h"
#include "device/pages/tab_sub_dialog_tftpclient.h"
#include "discovery/connection_info.h"
#include "params/page/tab_sub_dialog_param.h"
#include "platform/file_jobs.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/file_task.h"
#include "platform/qt/message_box.h"
#include "tests/device/windows/io16/io16_fixture.h"
#include "tests/support/file_tasks.h"
#include "tests/support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the test needs of a window that works on a file.
struct Subject {
    std::unique_ptr<QWidget> window;
    // Starts the work on `file` as a click would.
    std::function<void(const fs::path& file)> start;
    // The control that would start the work again: off while it runs.
    std::function<QWidget*()> starter;
    // What the window shows of the result, once the work has ended: the
    // result box's caption, or the log box's text.
    std::function<std::string()> shown;
};

struct Context {
    ConnectionInfo info;
    fs::path folder;  // the folder the window works in
    std::vector<platform::BoxRequest>* boxes = nullptr;
};

// The first motor-driver family's tables.
constexpr int kTableType = 4;

// Every file dialog answers with `file`, as a user who picks it.
void AnswerFileDialogsWith(const fs::path& file) {
    platform::SetFileDialogSeam([file](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
        return QString::fromStdString(file.string());
    });
}

std::string LastCaption(const Context& c) { return c.boxes->empty() ? std::string() : c.boxes->back().caption; }

// The cases differ only in the window and the file.
struct Case {
    const char* name;
    const char* file;   // in the folder
    bool writes;        // the work writes the file (else it reads it)
    const char* given;  // the file's content before the work, if any
    std::function<Subject(Context&)> make;
};

Subject ParamExport(Context& c) {
    auto* page = new TAB_SUB_DIALOG_PARAM;
    page->SetConnectionInfo(&c.info);
    page->ApplyPageTexts(kTableType);
    Subject s;
    s.window.reset(page);
    s.start = [page](const fs::path& file) {
        AnswerFileDialogsWith(file);
        page->OnExportClicked();
    };
    s.starter = [page] { return page->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT); };
    s.shown = [&c] { return LastCaption(c); };
    return s;
}

Subject WaveformExport(Context& c) {
    auto* page = new TAB_SUB_DIALOG_CHART_STATIC;
    page->SetConnectionInfo(&c.info);
    page->ApplyPageTexts(kTableType);
    Subject s;
    s.window.reset(page);
    s.start = [page](const fs::path& file) {
        AnswerFileDialogsWith(file);
        page->ExportButton()->click();
    };
    s.starter = [page] { return page->ExportButton(); };
    s.shown = [&c] { return LastCaption(c); };
    return s;
}

Subject LanguageFile(Context& c) {
    MainWindowEnvironment env;
    env.is_elevated = [] { return true; };
    env.language_file = {c.folder, c.folder / "config", [] { return std::string("zh-CN"); }};
    env.exit_process = [](int) {};
    env.raise_priority = [] {};
    auto* dlg = new CVarnelDlg(env);
    dlg->OnInitDialog();
    auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("1411"));
    Subject s;
    s.window.reset(dlg);
    s.start = [dlg, combo](const fs::path&) {
        combo->setCurrentIndex(1);
        dlg->OnLanguageChanged();
    };
    s.starter = [combo] { return combo; };
    s.shown = [dlg] { return dlg->windowTitle().toStdString(); };
    return s;
}

Subject DeviceLog(Context&) {
    auto* page = new TAB_SUB_DIALOG_TFTPCLIENT;
    Subject s;
    s.window.reset(page);
    s.start = [page](const fs::path& file) { page->ShowLogFile(QString::fromStdString(file.string())); };
    s.starter = [page] { return page->findChild<QPushButton*>(QStringLiteral("1028")); };
    s.shown = [page] { return page->LogBox()->toPlainText().toStdString(); };
    return s;
}

const Case kCases[] = {
    {"parameter export", "drive.VOR_K", true, "old parameters", ParamExport},
    {"waveform export", "waveform.csv", true, nullptr, WaveformExport},
    {"language file", "language.cfg", true, "zh", LanguageFile},
    {"device log", "sys.log", false, "boot ok\r\nlink up\n", DeviceLog},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SlowDisk : public io16_test::Io16Fixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        Io16Fixture::SetUp();
        script_ = std::make_unique<platform::ScopedMessageBoxScript>([this](const platform::BoxRequest& r) {
            boxes_.push_back(r);
            return platform::BoxResult::Ok;
        });
        context_.info.language_index = Language::English;
        context_.info.device_type = "VOR_K";
        context_.boxes = &boxes_;
    }
    void TearDown() override {
        platform::SetFileDialogSeam({});
        EXPECT_TRUE(platform::WaitForFileJobs(30s));
        EXPECT_TRUE(test_support::WaitForFileTasks());
        script_.reset();
        Io16Fixture::TearDown();
    }

    // The window's work in a folder that answers at once: what a slow one
    // must end with too.
    std::pair<std::string, std::string> Reference(const Case& c) {
        context_.folder = fast_.path();
        if (c.given) test_support::WriteFile(fast_.path() / c.file, c.given);
        Subject s = c.make(context_);
        s.start(fast_.path() / c.file);
        EXPECT_TRUE(WaitUntil([&] { return platform::PendingFileTasks() == 0 && s.starter()->isEnabled(); }));
        return {s.shown(), ReadAll(fast_.path() / c.file)};
    }

    // The 16/16 window polls: an input the device changes shows, and a click
    // on an output reaches the device.
    void ExpectTheOtherWindowWorks() {
        const bool was = device_->DiscreteInput(5);
        device_->SetDiscreteInput(5, !was);
        EXPECT_TRUE(WaitUntil([&] {
            return device::LedOf(W()->InputLed(5)) == (!was ? device::Led::Green : device::Led::Grey);
        })) << "the input did not change on screen";
        ASSERT_TRUE(WaitUntil([this] { return W()->OutputCheck(3)->isEnabled(); }));
        const bool coil = device_->Coil(3);
        QTest::mouseClick(W()->OutputCheck(3), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return device_->Coil(3) == !coil; })) << "the click did not reach the device";
    }

    // Opens the 16/16 window, then the case's window on the slow folder
    // with the work started and held there.
    Subject StartHeld(const Case& c, test_support::SlowFolder*& slow) {
        Open();
        EXPECT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll && device_->RequestCount() > 12; }));
        context_.folder = slow_.path();
        if (c.given) test_support::WriteFile(slow_.path() / c.file, c.given);
        Subject s = c.make(context_);
        s.window->show();
        boxes_.clear();
        slow_folder_ = std::make_unique<test_support::SlowFolder>(slow_.path());
        slow = slow_folder_.get();
        s.start(slow_.path() / c.file);
        return s;
    }

    Context context_;
    std::vector<platform::BoxRequest> boxes_;
    std::unique_ptr<platform::ScopedMessageBoxScript> script_;
    test_support::TempDir fast_;
    test_support::TempDir slow_;
    std::unique_ptr<test_support::SlowFolder> slow_folder_;
};

TEST_P(SlowDisk, OtherWindowsGoOnWhileTheWorkWaitsAndTheResultComesWhenItEnds) {
    const Case& c = GetParam();
    const auto [shown, content] = Reference(c);
    test_support::SlowFolder* slow = nullptr;
    Subject s = StartHeld(c, slow);

    ASSERT_TRUE(slow->WaitHeld()) << "no step waits off the user-interface thread";
    EXPECT_FALSE(slow->HeldOnUiThread());
    EXPECT_FALSE(s.starter()->isEnabled()) << "the window does not show itself busy";
    ExpectTheOtherWindowWorks();
    EXPECT_TRUE(slow->WaitHeld(0ms)) << "the work ended before the folder let it go";
    EXPECT_TRUE(boxes_.empty());

    slow->Release();
    ASSERT_TRUE(WaitUntil([&] { return platform::PendingFileTasks() == 0 && s.starter()->isEnabled(); }));
    EXPECT_FALSE(slow->TimedOut());
    EXPECT_EQ(s.shown(), shown);
    EXPECT_EQ(ReadAll(slow_.path() / c.file), content);
    EXPECT_EQ(Names(slow_.path()), std::vector<std::string>{c.file});
}

TEST_P(SlowDisk, AWindowClosedWhileItsWorkWaitsClosesAtOnceAndTheFileIsWholeOrAsItWas) {
    const Case& c = GetParam();
    const auto [shown, content] = Reference(c);
    test_support::SlowFolder* slow = nullptr;
    Subject s = StartHeld(c, slow);
    ASSERT_TRUE(slow->WaitHeld());

    // The close request, and the window freed, while the step still waits.
    s.window->close();
    s.window.reset();
    EXPECT_TRUE(slow->WaitHeld(0ms)) << "the close waited for the disk";
    ExpectTheOtherWindowWorks();

    slow->Release();
    EXPECT_TRUE(platform::WaitForFileJobs(30s));
    EXPECT_TRUE(test_support::WaitForFileTasks());
    EXPECT_FALSE(slow->TimedOut());
    EXPECT_TRUE(boxes_.empty()) << "a closed window showed its result";
    // Whole or as it was, nothing beside it.
    const std::string now = ReadAll(slow_.path() / c.file);
    EXPECT_TRUE(now == content || now == (c.given ? c.given : "")) << now;
    std::vector<std::string> expected;
    if (fs::exists(slow_.path() / c.file)) expected.emplace_back(c.file);
    EXPECT_EQ(Names(slow_.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SlowDisk, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

}  // namespace
