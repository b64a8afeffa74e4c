// The parameter page's Import and Export against what a person can choose
// in the file dialog besides a parameter file (a named pipe, a folder, a link
// to a pipe), and Export while the table holds rows that could not be read.
// The path comes through the dialog seam; the page runs on a real link to the
// fake device.

#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

#include "params/transfer/param_file.h"
#include "platform/qt/file_dialog.h"
#include "tests/params/page/param_page_fixture.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_tasks.h"

namespace param_page_test {
namespace file_safety {

using namespace std::chrono_literals;
using Request = device::ParamPageHooks::Request;
using Boxes = std::vector<std::string>;

constexpr int kRead = 3;
constexpr int kIllegalValue = 4;
constexpr int kType = 4;  // blocks 10, 110, 210
// Type 4: PN 10 (row 0) in the first block, PN 112 (row 51) in the second.
constexpr int kFirstRow = 0;
constexpr int kSecondBlockRow = 51;

// Code that opens a pipe and waits there for a writer is let go after this
// long: a test whose call returns later has waited on the pipe.
constexpr auto kPipeRelease = 5s;

bool IsPipe(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class ParamPageFileSafety : public ParamPageFixture {
protected:
    void SetUp() override {
        platform::SetFileDialogSeam([this](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
            ++dialogs_;
            return QString::fromStdString(path_.string());
        });
    }
    void TearDown() override {
        platform::SetFileDialogSeam({});
        ParamPageFixture::TearDown();
        fifo_.reset();
    }
    void StartFilled(int language = 1) {
        Start(kType, language);
        if (HasFatalFailure()) return;
        FullReadAndFill();
        boxes_.clear();
        device_.ClearRequests();
    }
    std::vector<std::string> SetColumn() const {
        std::vector<std::string> out;
        for (int r = 0; r < page_->Grid().GetItemCount(); ++r) out.push_back(SetText(r));
        return out;
    }
    // Runs a click handler; how long it kept the user-interface thread.
    template <class Click>
    std::chrono::steady_clock::duration Timed(Click click) {
        const auto start = std::chrono::steady_clock::now();
        click();
        return std::chrono::steady_clock::now() - start;
    }

    test_support::TempDir dir_;
    std::filesystem::path path_;
    int dialogs_ = 0;
    std::unique_ptr<test_support::Fifo> fifo_;
};

// ---- files that are no parameter file ---------------------------------------------------------

enum class Chosen { Pipe, LinkToPipe, Folder };

struct SpecialFileCase {
    const char* name;
    Chosen chosen;
    bool import;
    const char* caption;
    const char* text;
};

const SpecialFileCase kSpecialFiles[] = {
    {"ImportPipe", Chosen::Pipe, true, "Import Failed", "File error."},
    {"ImportLinkToPipe", Chosen::LinkToPipe, true, "Import Failed", "File error."},
    {"ImportFolder", Chosen::Folder, true, "Import Failed", "File error."},
    {"ExportPipe", Chosen::Pipe, false, "Export Failed", "Failed to create file."},
    {"ExportLinkToPipe", Chosen::LinkToPipe, false, "Export Failed", "Failed to create file."},
    {"ExportFolder", Chosen::Folder, false, "Export Failed", "Failed to create file."},
};

void PrintTo(const SpecialFileCase& c, std::ostream* out) { *out << c.name; }

class SpecialFile : public ParamPageFileSafety, public ::testing::WithParamInterface<SpecialFileCase> {};

TEST_P(SpecialFile, IsRefusedAtOnceWithTheFailureBoxAndLeftAsItWas) {
    const SpecialFileCase& c = GetParam();
    StartFilled();
    const auto pipe = dir_.path() / "pipe.VOR_K";
    fifo_ = std::make_unique<test_support::Fifo>(pipe, kPipeRelease);
    ASSERT_TRUE(fifo_->Made());
    switch (c.chosen) {
        case Chosen::Pipe:
            path_ = pipe;
            break;
        case Chosen::LinkToPipe:
            path_ = dir_.path() / "link.VOR_K";
            std::filesystem::create_symlink(pipe, path_);
            break;
        case Chosen::Folder:
            path_ = dir_.path() / "folder.VOR_K";
            std::filesystem::create_directory(path_);
            break;
    }
    EditSetValue(kFirstRow, "7");
    const auto before = SetColumn();

    const auto took = Timed([&] {
        if (c.import) {
            page_->OnImportClicked();
            ASSERT_TRUE(test_support::WaitForFileTasks());
        } else {
            page_->OnExportClicked();
            ASSERT_TRUE(test_support::WaitForFileTasks());
        }
    });
    // Nobody wrote to the pipe or read from it before the watchdog did: a
    // call that returned earlier never waited on it.
    EXPECT_LT(took, kPipeRelease);
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(Captions(), (Boxes{c.caption}));
    EXPECT_EQ(boxes_[0].text, c.text);
    EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(SetColumn(), before);
    EXPECT_TRUE(IsPipe(pipe)) << "the pipe was replaced";
    if (c.chosen == Chosen::LinkToPipe) {
        EXPECT_TRUE(std::filesystem::is_symlink(path_));
    }
    if (c.chosen == Chosen::Folder) {
        EXPECT_TRUE(std::filesystem::is_empty(path_));
    }
    // Nothing was left beside the target.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{path_.filename().string()};
    if (path_ != pipe) expected.push_back(pipe.filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT)->isEnabled());
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Dialog, SpecialFile, ::testing::ValuesIn(kSpecialFiles),
                         [](const ::testing::TestParamInfo<SpecialFileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ParamPageFileSafety, ExportStillReplacesARegularFileWholeAndMakesANewOne) {
    StartFilled();
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        path_ = dir_.path() / (existing ? "old.VOR_K" : "new.VOR_K");
        if (existing) {
            test_support::WriteFile(path_, "old contents");
            std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::group_read);
        }
        boxes_.clear();
        page_->OnExportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        EXPECT_EQ(Captions(), (Boxes{"Export Successful"}));
        const auto entries = params::DecodeParamFile(test_support::ReadFile(path_), 113);
        ASSERT_TRUE(entries);
        EXPECT_EQ((*entries)[kSecondBlockRow].value, std::stoi(CurrentText(kSecondBlockRow)));
        if (existing) {
            // The file keeps its permissions.
            EXPECT_EQ(std::filesystem::status(path_).permissions(), std::filesystem::perms::owner_read |
                                                                        std::filesystem::perms::owner_write |
                                                                        std::filesystem::perms::group_read);
        }
    }
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()),
              2);
}

// ---- export with unread rows ---------------------------------------------------------------------

struct UnreadCase {
    const char* name;
    int language;
    const char* caption;
    const char* text;
};

const UnreadCase kUnread[] = {
    {"English", 1, "Export Failed", "Some parameters have not been read; read them before exporting."},
    {"Chinese", 0, "导出失败", "部分参数未读取，请先读取再导出。"},
};

void PrintTo(const UnreadCase& c, std::ostream* out) { *out << c.name; }

class UnreadExport : public ParamPageFileSafety, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadExport, IsRefusedWritingNothingUntilTheRowsAreRead) {
    const UnreadCase& c = GetParam();
    StartFilled(c.language);
    // A read in which the second block fails leaves its rows empty.
    device_.AddExceptionReply(kRead, 110, kIllegalValue);
    page_->Raise(Request::Read);
    Serve(Request::Read);
    ASSERT_EQ(CurrentText(kSecondBlockRow), "");
    ASSERT_NE(CurrentText(kFirstRow), "");

    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        path_ = dir_.path() / (existing ? "old.VOR_K" : "new.VOR_K");
        if (existing) test_support::WriteFile(path_, "old contents");
        boxes_.clear();
        page_->OnExportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        ASSERT_EQ(Captions(), (Boxes{c.caption}));
        EXPECT_EQ(boxes_[0].text, c.text);
        EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::Ok);
        if (existing) {
            EXPECT_EQ(test_support::ReadFile(path_), "old contents");
        } else {
            EXPECT_FALSE(std::filesystem::exists(path_));
        }
        EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)->isEnabled());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()),
              1);

    // Once the block is read again the export writes the device's values,
    // and the file imports.
    device_.ClearExceptionReplies();
    page_->Raise(Request::Read);
    Serve(Request::Read);
    ASSERT_NE(CurrentText(kSecondBlockRow), "");
    boxes_.clear();
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    page_->OnImportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_.back().caption, c.language == 1 ? "Import Successful" : "导入成功");
    const auto entries = params::DecodeParamFile(test_support::ReadFile(path_), 113);
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[kSecondBlockRow].value, std::stoi(CurrentText(kSecondBlockRow)));
}

TEST_F(ParamPageFileSafety, ARowLeftUnreadWhileTheDialogIsOpenStopsTheExport) {
    StartFilled();
    path_ = dir_.path() / "p.VOR_K";
    // The read of a reconnection ends while the person chooses the file, and
    // its second block does not arrive.
    platform::SetFileDialogSeam([this](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
        device_.AddExceptionReply(kRead, 110, kIllegalValue);
        EXPECT_TRUE(RunOnHarnessThread([this](platform::StopToken stop) { page_->ReadCurrentValues(link_, stop); }));
        return QString::fromStdString(path_.string());
    });
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(Captions(), (Boxes{"Read Incomplete", "Export Failed"}));
    EXPECT_EQ(boxes_.back().text, "Some parameters have not been read; read them before exporting.");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

INSTANTIATE_TEST_SUITE_P(Languages, UnreadExport, ::testing::ValuesIn(kUnread),
                         [](const ::testing::TestParamInfo<UnreadCase>& info) { return std::string(info.param.name); });

}  // namespace file_safety
}  // namespace param_page_test
