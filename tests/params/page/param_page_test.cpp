// The parameter page against the fake device, with a harness thread as the
// window's communication thread: table fill, the six services under device
// faults, the upload checks, value rendering and the parameter file.

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "params/transfer/param_file.h"
#include "platform/qt/file_dialog.h"
#include "params/transfer/param_registers.h"
#include "tests/params/page/param_page_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visible_window.h"
#include "tests/support/file_tasks.h"

namespace param_page_test {
namespace {

using Request = device::ParamPageHooks::Request;
using platform::BoxResult;

constexpr int kRead = 3;
constexpr int kWrite = 16;
constexpr int kType = 4;  // first motor-driver family: blocks 10, 110, 210
// Type 4 rows: PN 10 (row 0, 1..100), PN 28 (row 9, two options), PN 30
// (row 10, read-only), PN 112 (row 51, 1..6000), PN 210 (row 100, 0..65535).
constexpr int kFirstRow = 0;
constexpr int kOptionRow = 9;
constexpr int kReadOnlyRow = 10;
constexpr int kSecondBlockRow = 51;
constexpr int kThirdBlockRow = 100;

class ParamPage : public ParamPageFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(kType));
        ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
        boxes_.clear();
        device_.ClearRequests();
    }

    std::int32_t Device32(int pn) const {
        return modbus_base::Compose32(device_.HoldingRegister(pn), device_.HoldingRegister(pn + 1));
    }
    // Uploads need a click: the click checks and keeps the values.
    void ClickUpload(Request request = Request::Upload) {
        if (request == Request::Upload) {
            page_->OnUploadClicked();
        } else {
            page_->OnUploadAndSaveClicked();
        }
        ASSERT_TRUE(page_->IsRequested(request));
    }
    // Every holding register but those of the named rows' parameters holds its first value.
    void ExpectDeviceUntouchedBut(std::initializer_list<int> pns) const {
        for (int a = 0; a < 499; ++a) {
            bool changed = false;
            for (int pn : pns) changed = changed || a == pn || a == pn + 1;
            if (!changed) {
                EXPECT_EQ(device_.HoldingRegister(a), registers_.holding_registers[static_cast<std::size_t>(a)])
                    << "register " << a;
            }
        }
    }
    std::vector<std::string> CommandWrites() const {
        std::vector<std::string> out;
        for (const auto& r : Logged(kWrite, params::kCommandRegister)) out.push_back(std::to_string(r.values.at(0)));
        return out;
    }
};

using Boxes = std::vector<std::string>;

TEST_F(ParamPage, FillShowsTheDeviceValuesInThePageLanguage) {
    CTableListCtrl& grid = page_->Grid();
    ASSERT_EQ(grid.GetItemCount(), 113);
    EXPECT_EQ(grid.GetColumnCount(), 13);
    EXPECT_FALSE(grid.IsColumnVisible(0));
    EXPECT_EQ(grid.GetColumnHeading(5).toStdString(), "Set Value");
    EXPECT_TRUE(page_->TableFilled());
    EXPECT_TRUE(boxes_.empty());
    for (int r = 0; r < 113; ++r) EXPECT_EQ(grid.GetItemText(r, 0).toStdString(), std::to_string(r));
    EXPECT_EQ(grid.GetItemText(kFirstRow, 1).toStdString(), "10");
    EXPECT_EQ(SetText(kFirstRow), std::to_string(Device32(10)));
    EXPECT_EQ(CurrentText(kFirstRow), SetText(kFirstRow));
    EXPECT_EQ(CurrentText(kOptionRow), "0=Not Inverted");
    EXPECT_EQ(CurrentText(kReadOnlyRow), "");
    EXPECT_FALSE(Highlighted(kFirstRow));
    EXPECT_EQ(grid.GetFocusRow(), 0);  // the table opens on its first row
    EXPECT_EQ(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->text().toStdString(), "Upload");
    EXPECT_EQ(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->toolTip().toStdString(),
              "Upload settings to device (without saving)");
    // Nothing is read or written while the table is built.
    EXPECT_EQ(device_.RequestCount(), 0u);
}

TEST_F(ParamPage, UploadWritesTheCheckedCopyAndLeavesReadOnlyRegisters) {
    EditSetValue(kFirstRow, "77");
    EditSetValue(kOptionRow, "1=Inverted");
    ASSERT_NO_FATAL_FAILURE(ClickUpload());
    EditSetValue(kFirstRow, "88");  // after the click: not part of this upload
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Upload));
    EXPECT_EQ(Captions(), (Boxes{"Upload Confirmation", "Upload Successful"}));
    EXPECT_EQ(boxes_.back().text, "Settings have been uploaded to the device.");
    const auto writes = Logged(kWrite);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].address, 10);
    EXPECT_EQ(writes[0].count, 100);
    EXPECT_EQ(writes[1].address, 110);
    EXPECT_EQ(writes[2].address, 210);
    EXPECT_EQ(writes[2].count, 40);
    EXPECT_EQ(Device32(10), 77);
    EXPECT_EQ(Device32(28), 1);
    ExpectDeviceUntouchedBut({10, 28});
    // Read back: both value cells show the device's values.
    EXPECT_EQ(Logged(kRead).size(), 3u);
    EXPECT_EQ(SetText(kFirstRow), "77");
    EXPECT_EQ(CurrentText(kFirstRow), "77");
    EXPECT_FALSE(Highlighted(kFirstRow));
    EXPECT_FALSE(page_->IsRequested(Request::Upload));
}

enum class Fault { None, WriteException, ReadException, Dropped, Silent };
// What the edited first row shows after an upload: the value written and
// read back, or, when its write failed and the block could not be read
// again, the value still to be written beside no current value (marked).
enum class FirstRow { NotUpload, Written, Kept };

struct FaultCase {
    const char* name;
    Request request;
    Fault fault;
    int faultAddress;
    Boxes boxes;
    std::size_t blockWrites;           // function 16 requests outside the command register
    std::vector<std::string> command;  // values written to the command register
    FirstRow firstRow;
    const char* failure = "Device connection error.";  // the text of a failure box
};

const FaultCase kFaultCases[] = {
    {"UploadExceptionOnSecondBlock",
     Request::Upload,
     Fault::WriteException,
     110,
     {"Upload Confirmation", "Upload Failed"},
     3,
     {},
     FirstRow::Written,
     "The device refused parameters 110–208; they were not written."},
    {"UploadLinkDropped",
     Request::Upload,
     Fault::Dropped,
     0,
     {"Upload Confirmation", "Upload Failed"},
     1,
     {},
     FirstRow::Kept},
    {"UploadSilentDevice",
     Request::Upload,
     Fault::Silent,
     0,
     {"Upload Confirmation", "Upload Failed"},
     3,
     {},
     FirstRow::Kept},
    {"UploadReadBackFails",
     Request::Upload,
     Fault::ReadException,
     110,
     {"Upload Confirmation", "Upload Failed"},
     3,
     {},
     FirstRow::Written},
    {"UploadAndSave",
     Request::UploadAndSave,
     Fault::None,
     0,
     {"Upload and Save Confirmation", "Upload and Save Successful"},
     3,
     {"0", "21845"},
     FirstRow::Written},
    {"UploadAndSaveExceptionOnLastBlock",
     Request::UploadAndSave,
     Fault::WriteException,
     210,
     {"Upload and Save Confirmation", "Upload and Save Failed"},
     3,
     {},
     FirstRow::Written,
     "The device refused parameters 210–234; they were not written."},
    {"UploadAndSaveReadBackFails",
     Request::UploadAndSave,
     Fault::ReadException,
     210,
     {"Upload and Save Confirmation", "Upload and Save Failed"},
     3,
     {},
     FirstRow::Written},
    {"UploadAndSaveLinkDropped",
     Request::UploadAndSave,
     Fault::Dropped,
     0,
     {"Upload and Save Confirmation", "Upload and Save Failed"},
     1,
     {},
     FirstRow::Kept},
    {"Save",
     Request::Save,
     Fault::None,
     0,
     {"Save Confirmation", "Save Successful"},
     0,
     {"0", "21845", "0"},
     FirstRow::NotUpload},
    {"SaveLinkDropped",
     Request::Save,
     Fault::Dropped,
     0,
     {"Save Confirmation", "Save Failed"},
     0,
     {"0"},
     FirstRow::NotUpload},
    {"FactoryReset",
     Request::FactoryReset,
     Fault::None,
     0,
     {"Parameter Reset Confirmation", "Parameter Reset Successful"},
     0,
     {"0", "43690"},
     FirstRow::NotUpload},
    {"FactoryResetReadFails",
     Request::FactoryReset,
     Fault::ReadException,
     110,
     {"Parameter Reset Confirmation", "Parameter Reset Failed"},
     0,
     {"0", "43690"},
     FirstRow::NotUpload},
    {"FactoryResetSilentDevice",
     Request::FactoryReset,
     Fault::Silent,
     0,
     {"Parameter Reset Confirmation", "Parameter Reset Failed"},
     0,
     {"0", "43690"},
     FirstRow::NotUpload},
    {"Reboot", Request::Reboot, Fault::None, 0, {"Restart Confirmation"}, 0, {"0", "61166"}, FirstRow::NotUpload},
    {"ReadExceptionOnSecondBlock",
     Request::Read,
     Fault::ReadException,
     110,
     {"Read Incomplete"},
     0,
     {},
     FirstRow::NotUpload},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class ParamPageFaults : public ParamPage, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ParamPageFaults, BoxesWritesAndTexts) {
    const FaultCase& c = GetParam();
    // The device's values change behind the page, so a read shows them.
    device_.SetHoldingRegister(113, 61);
    device_.SetHoldingRegister(11, 42);
    EditSetValue(kFirstRow, "55");
    EditSetValue(kSecondBlockRow, "99");
    if (c.request == Request::Upload || c.request == Request::UploadAndSave) {
        ASSERT_NO_FATAL_FAILURE(ClickUpload(c.request));
    } else {
        page_->Raise(c.request);
    }
    switch (c.fault) {
        case Fault::None:
            break;
        case Fault::WriteException:
            device_.AddExceptionReply(kWrite, c.faultAddress);
            break;
        case Fault::ReadException:
            device_.AddExceptionReply(kRead, c.faultAddress);
            break;
        case Fault::Dropped:
            device_.DropConnectionAtRequest(1);
            break;
        case Fault::Silent:
            device_.SetSilent(true);
            break;
    }
    ASSERT_NO_FATAL_FAILURE(Serve(c.request));
    EXPECT_EQ(Captions(), c.boxes);
    for (const SeenBox& box : boxes_) {
        if (box.caption.find("Failed") != std::string::npos) {
            EXPECT_EQ(box.text, c.failure);
        }
    }
    std::size_t blockWrites = 0;
    for (const auto& w : Logged(kWrite)) blockWrites += w.address != params::kCommandRegister;
    EXPECT_EQ(blockWrites, c.blockWrites);
    EXPECT_EQ(CommandWrites(), c.command);
    EXPECT_FALSE(page_->IsRequested(c.request));
    // After an upload, failed or not, the table is read again: the edited
    // row shows what the device holds; when its write failed it keeps the
    // value to be written, and shows no current value, marked, when its
    // block could not be read.
    if (c.firstRow == FirstRow::Written) {
        EXPECT_EQ(CurrentText(kFirstRow), "55");
        EXPECT_EQ(SetText(kFirstRow), "55");
        EXPECT_FALSE(Highlighted(kFirstRow));
    }
    if (c.firstRow == FirstRow::Kept) {
        EXPECT_EQ(CurrentText(kFirstRow), "");
        EXPECT_EQ(SetText(kFirstRow), "55");
        EXPECT_TRUE(Highlighted(kFirstRow));
    }
    if (c.request == Request::Read) {
        EXPECT_EQ(CurrentText(kFirstRow), "42");  // the first block arrived
        EXPECT_EQ(SetText(kSecondBlockRow), "");  // the second did not: no old value
        EXPECT_EQ(CurrentText(kSecondBlockRow), "");
        EXPECT_TRUE(Highlighted(kSecondBlockRow));
    }
    if (c.request == Request::UploadAndSave && c.fault == Fault::None) {
        EXPECT_EQ(device_.SavedHoldingRegisters()[11], 55);
    }
    if (c.request == Request::FactoryReset && c.fault == Fault::None) {
        EXPECT_EQ(CurrentText(kFirstRow), std::to_string(Device32(10)));
    }
}

INSTANTIATE_TEST_SUITE_P(Services, ParamPageFaults, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(ParamPage, CommandPausesAndTheWordsOfASave) {
    page_->Raise(Request::Save);
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Save));
    ASSERT_EQ(pauses_.size(), 1u);
    EXPECT_EQ(pauses_[0], std::chrono::milliseconds(200));
    const auto writes = Logged(kWrite, params::kCommandRegister);
    ASSERT_EQ(writes.size(), 3u);
    for (const auto& w : writes) EXPECT_EQ(w.count, 1);
    EXPECT_EQ(boxes_.back().text, "Current settings have been saved to the device.");
}

TEST_F(ParamPage, NoToAConfirmationSendsNothing) {
    for (Request request :
         {Request::Upload, Request::Save, Request::UploadAndSave, Request::FactoryReset, Request::Reboot}) {
        if (request == Request::Upload || request == Request::UploadAndSave) {
            ASSERT_NO_FATAL_FAILURE(ClickUpload(request));
        } else {
            page_->Raise(request);
        }
        answers_.push_back(BoxResult::No);
        ASSERT_NO_FATAL_FAILURE(Serve(request));
        EXPECT_FALSE(page_->IsRequested(request));
    }
    EXPECT_EQ(boxes_.size(), 5u);
    EXPECT_EQ(device_.RequestCount(), 0u);
}

TEST_F(ParamPage, AFailedReadBlocksUploadsUntilTheBlockIsReadAgain) {
    // Clicked while the table was whole; the read fails before the upload is served.
    EditSetValue(kFirstRow, "12");
    ASSERT_NO_FATAL_FAILURE(ClickUpload());
    device_.AddExceptionReply(kRead, 110);
    page_->Raise(Request::Read);
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Read));
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Upload));
    EXPECT_EQ(Captions(), (Boxes{"Read Incomplete", "Upload Confirmation", "Upload Failed"}));
    EXPECT_TRUE(Logged(kWrite).empty());

    // The unread rows hold no value, so a new click is refused while they stay unread.
    device_.ClearExceptionReplies();
    boxes_.clear();
    page_->OnUploadClicked();
    EXPECT_EQ(Captions(), (Boxes{"Write Value Error"}));
    EXPECT_FALSE(page_->IsRequested(Request::Upload));

    device_.ClearRequests();
    boxes_.clear();
    page_->Raise(Request::Read);
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Read));
    EditSetValue(kFirstRow, "12");
    ASSERT_NO_FATAL_FAILURE(ClickUpload());
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Upload));
    EXPECT_EQ(Captions(), (Boxes{"Upload Confirmation", "Upload Successful"}));
    const auto requests = device_.Requests();
    ASSERT_EQ(requests.size(), 9u);  // the read, the writes, the read back
    EXPECT_EQ(requests[3].function, kWrite);
    EXPECT_EQ(Device32(10), 12);
    ExpectDeviceUntouchedBut({10});
}

TEST_F(ParamPage, UploadClickRefusesValuesTheRegistersOrRowsCannotTake) {
    struct Case {
        int row;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {kFirstRow, "", "Register 10 has no value to write!"},
        {kFirstRow, "12abc", "Register 10 has an invalid value!"},
        {kFirstRow, "101", "Register 10 value is out of range!"},
        {kFirstRow, "4294967296", "Register 10 value is out of range!"},
        {kOptionRow, "2=Sideways", "Register 28 has an invalid value!"},
    };
    for (const Case& c : cases) {
        const std::string before = SetText(c.row);
        EditSetValue(c.row, c.text);
        boxes_.clear();
        page_->OnUploadClicked();
        page_->OnUploadAndSaveClicked();
        ASSERT_EQ(boxes_.size(), 2u) << c.text;
        EXPECT_EQ(boxes_[0].caption, "Write Value Error");
        EXPECT_EQ(boxes_[0].text, c.message);
        EXPECT_FALSE(page_->IsRequested(Request::Upload));
        EXPECT_FALSE(page_->IsRequested(Request::UploadAndSave));
        EditSetValue(c.row, before);
    }
    // A read-only row's text is never looked at.
    EditSetValue(kReadOnlyRow, "nonsense");
    ASSERT_NO_FATAL_FAILURE(ClickUpload());
}

TEST_F(ParamPage, ImportAndEditingAreOffWhileAServiceRuns) {
    page_->Raise(Request::Save);
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Save));
    ASSERT_FALSE(importEnabledDuringBox_.empty());
    for (bool enabled : importEnabledDuringBox_) EXPECT_FALSE(enabled);
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT)->isEnabled());
    EXPECT_TRUE(page_->Grid().isEnabled());
}

TEST_F(ParamPage, DisconnectAndConnectHooksSwitchTheButtonsAndTheGrid) {
    ASSERT_TRUE(RunOnHarnessThread([this](platform::StopToken stop) { page_->DisableButtons(stop); }));
    EXPECT_FALSE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_REBOOT)->isEnabled());
    EXPECT_FALSE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)->isEnabled());
    EXPECT_FALSE(page_->Grid().isEnabled());
    ASSERT_TRUE(RunOnHarnessThread([this](platform::StopToken stop) { page_->EnableButtons(stop); }));
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_REBOOT)->isEnabled());
    EXPECT_TRUE(page_->Grid().isEnabled());
    // After a lost link an upload reads the blocks again before it writes.
    ASSERT_TRUE(RunOnHarnessThread([this](platform::StopToken stop) { page_->DisableButtons(stop); }));
    ASSERT_NO_FATAL_FAILURE(ClickUpload());
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Upload));
    const auto requests = device_.Requests();
    ASSERT_EQ(requests.size(), 9u);  // three reads, three writes, three reads back
    EXPECT_EQ(requests[0].function, kRead);
    EXPECT_EQ(requests[3].function, kWrite);
}

// Enter presses the push button that has the focus and moves on from any
// other control; Escape does nothing.
TEST_F(ParamPage, EnterPressesTheFocusedButtonOrMovesOnAndEscapeDoesNothing) {
    ASSERT_TRUE(RunOnHarnessThread([this](platform::StopToken stop) { page_->EnableButtons(stop); }));
    page_->show();
    page_->activateWindow();
    page_->Grid().setFocus();
    QApplication::processEvents();
    QWidget* grid = QApplication::focusWidget();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), grid);
    EXPECT_TRUE(page_->isVisible());

    QPushButton* upload = page_->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD);
    ASSERT_TRUE(upload->isEnabled());
    upload->setFocus();
    QTest::keyClick(upload, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), upload);
    EXPECT_FALSE(page_->IsRequested(Request::Upload));
    QTest::keyClick(upload, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page_->IsRequested(Request::Upload); }, 30000));
    EXPECT_EQ(QApplication::focusWidget(), upload);
    EXPECT_TRUE(page_->isVisible());
}

class ParamPageRendering : public ParamPageFixture {};

TEST_F(ParamPageRendering, UnknownOptionValuesAreShownAndWrittenBackUnchanged) {
    ASSERT_NO_FATAL_FAILURE(Start(kType));
    // Row 9 (PN 28) holds 5, row 16 (PN 42) holds -1: beyond their two options.
    registers_.SetHolding32(28, 5);
    registers_.SetHolding32(42, -1);
    device_.SetRegisterMap(registers_);
    ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].caption, "Failed to load parameters.");
    EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(boxes_[0].text,
              "Parameter [P28] is of a type or format not supported by the current software version.\r\n Please "
              "reconfigure this parameter or upgrade to the latest debugging software for full support.");
    EXPECT_EQ(CurrentText(9), "5=(Unknown parameter)");
    EXPECT_EQ(SetText(9), "");
    EXPECT_TRUE(Highlighted(9));
    EXPECT_EQ(CurrentText(16), "-1=(Unknown parameter)");
    EXPECT_EQ(SetText(16), "-1=(Unknown parameter)");
    EXPECT_EQ(page_->Grid().GetModel().KindOptionCount("invert_signal"), 6);

    device_.ClearRequests();
    page_->OnUploadClicked();
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Upload));
    EXPECT_EQ(boxes_.back().caption, "Upload Successful");
    EXPECT_EQ(device_.HoldingRegister(29), 5);
    EXPECT_EQ(device_.HoldingRegister(42), 0xFFFF);
    EXPECT_EQ(device_.HoldingRegister(43), 0xFFFF);
    EXPECT_EQ(SetText(9), "5=(Unknown parameter)");
}

TEST_F(ParamPageRendering, WithoutTableTypeNothingIsInstalledOnAnyConnection) {
    ASSERT_NO_FATAL_FAILURE(Start(0));
    for (int connection = 0; connection < 2; ++connection) {
        ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
        EXPECT_EQ(page_->Grid().GetColumnCount(), 0);
        EXPECT_FALSE(page_->TableFilled());
    }
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "未初始化表类型");
    // Uploads do nothing at all, the other buttons still raise their requests.
    page_->OnUploadClicked();
    EXPECT_FALSE(page_->IsRequested(Request::Upload));
    page_->OnSaveClicked();
    EXPECT_TRUE(page_->IsRequested(Request::Save));
}

TEST_F(ParamPageRendering, SixteenBitTypesShowTheRegisterUnsigned) {
    ASSERT_NO_FATAL_FAILURE(Start(1, 0));
    registers_.holding_registers[50] = 0xFFFF;
    device_.SetRegisterMap(registers_);
    ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
    EXPECT_EQ(CurrentText(0), "65535");
    EXPECT_EQ(CurrentText(16), "0=关闭");
    EXPECT_EQ(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->text().toStdString(), "上传");
}

// ---- the parameter file --------------------------------------------------------------------------

class ParamPageFile : public ParamPage {
protected:
    void SetUp() override {
        ParamPage::SetUp();
        platform::SetFileDialogSeam(
            [this](QWidget*, platform::FileDialogKind kind, const QString& filter, const QString& defaultName) {
                filters_.push_back(filter.toStdString());
                if (kind == platform::FileDialogKind::Save) {
                    EXPECT_EQ(defaultName.toStdString(), "parameter1");
                }
                return QString::fromStdString(path_);
            });
    }
    void TearDown() override {
        platform::SetFileDialogSeam({});
        ParamPage::TearDown();
    }

    test_support::TempDir dir_;
    std::string path_;
    std::vector<std::string> filters_;
};

TEST_F(ParamPageFile, ExportThenImportRestoresTheSetValues) {
    path_ = (dir_.path() / "drive.VOR_K").string();
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(Captions(), (Boxes{"Export Successful"}));
    EXPECT_EQ(filters_.at(0), "Parameter Files (*.VOR_K)");
    const std::string bytes = test_support::ReadFile(path_);
    ASSERT_EQ(bytes.size(), 113u * 8 + 4);
    const auto entries = params::DecodeParamFile(bytes, 113);
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[kFirstRow].value, Device32(10));

    EditSetValue(kFirstRow, "3");
    EditSetValue(kOptionRow, "1=Inverted");
    page_->HighlightChangedRows();
    ASSERT_TRUE(Highlighted(kFirstRow));
    boxes_.clear();
    page_->OnImportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(Captions(), (Boxes{"Import Successful"}));
    EXPECT_EQ(SetText(kFirstRow), CurrentText(kFirstRow));
    EXPECT_EQ(SetText(kOptionRow), "0=Not Inverted");
    EXPECT_FALSE(Highlighted(kFirstRow));
    EXPECT_EQ(device_.RequestCount(), 0u);  // the file never touches the device
}

// Whether a file name matches the first filter of a dialog's filter text
// ("Title (*.A *.B);;Other (*)"), as the dialog lists files.
bool FirstFilterLists(const std::string& filter, const std::string& name) {
    const QString first = QString::fromStdString(filter).split(QStringLiteral(";;")).front();
    const qsizetype open = first.lastIndexOf(QLatin1Char('('));
    const QString patterns = first.mid(open + 1).chopped(1);
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (QRegularExpression::fromWildcard(pattern).match(QString::fromStdString(name)).hasMatch()) return true;
    }
    return false;
}

TEST_F(ParamPageFile, ExportGivesATypedNameWithoutExtensionTheDeviceTypeAndImportListsIt) {
    struct Case {
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {"enc1", "enc1.VOR_K"},
        {"parameter1", "parameter1.VOR_K"},
        {"drive.VOR_K", "drive.VOR_K"},  // already has it
        {"drive.bak", "drive.bak"},      // an extension of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        filters_.clear();
        boxes_.clear();
        path_ = (dir_.path() / c.typed).string();
        page_->OnExportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        EXPECT_EQ(Captions(), (Boxes{"Export Successful"}));
        const std::filesystem::path written = dir_.path() / c.written;
        EXPECT_EQ(test_support::ReadFile(written).size(), 113u * 8 + 4);
        if (std::string(c.typed) != c.written) {
            EXPECT_FALSE(std::filesystem::exists(path_));
        }

        boxes_.clear();
        path_ = written.string();
        page_->OnImportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        EXPECT_EQ(Captions(), (Boxes{"Import Successful"}));
        ASSERT_EQ(filters_.size(), 2u);
        EXPECT_EQ(filters_[1], "Parameter Files (*.VOR_K);;All Files (*)");
        // The device type's filter shows what Export wrote from a bare name.
        EXPECT_EQ(FirstFilterLists(filters_[1], c.written), std::string(c.written).ends_with(".VOR_K"));
    }
}

TEST_F(ParamPageFile, BadFilesApplyNothing) {
    std::vector<std::int32_t> numbers(113);
    std::vector<std::int32_t> values(113, 1);
    for (int i = 0; i < 113; ++i) numbers[static_cast<std::size_t>(i)] = i;
    const std::string good = params::EncodeParamFile(numbers, values);
    auto beyond = numbers;
    beyond[3] = 113;
    std::string wrongCheck = good;
    wrongCheck[good.size() - 2] ^= 0x10;
    std::vector<std::int32_t> shortNumbers(43);
    for (int i = 0; i < 43; ++i) shortNumbers[static_cast<std::size_t>(i)] = i;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"short", good.substr(0, good.size() - 4)},
        {"another model's table", params::EncodeParamFile(shortNumbers, std::vector<std::int32_t>(43, 1))},
        {"wrong check word", wrongCheck},
        {"row number beyond the table", params::EncodeParamFile(beyond, values)},
        {"empty", ""},
    };
    EditSetValue(kFirstRow, "9");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = (dir_.path() / "bad.VOR_K").string();
        test_support::WriteFile(path_, c.bytes);
        boxes_.clear();
        page_->OnImportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, "Import Failed");
        EXPECT_EQ(boxes_[0].text, "File error.");
        EXPECT_EQ(SetText(kFirstRow), "9");
        EXPECT_EQ(SetText(kSecondBlockRow), CurrentText(kSecondBlockRow));
    }
    // -1 on an option row skips that row only.
    std::vector<std::string> current;
    for (int r = 0; r < 113; ++r) current.push_back(CurrentText(r));
    params::ParamFileWords words = params::ExportWords(page_->Grid().GetModel(), current);
    words.values[kFirstRow] = 1;
    words.values[kOptionRow] = -1;
    path_ = (dir_.path() / "skip.VOR_K").string();
    test_support::WriteFile(path_, params::EncodeParamFile(words.numbers, words.values));
    EditSetValue(kOptionRow, "1=Inverted");
    boxes_.clear();
    page_->OnImportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(Captions(), (Boxes{"Import Successful"}));
    EXPECT_EQ(SetText(kOptionRow), "1=Inverted");
    EXPECT_EQ(SetText(kFirstRow), "1");
    EXPECT_EQ(SetText(kReadOnlyRow), "");  // read-only numbers are not imported
}

TEST_F(ParamPageFile, AFailedExportSaysSoAndKeepsTheOldFile) {
    // A place where no file can be made: below a regular file.
    const auto blocker = dir_.path() / "not-a-folder";
    test_support::WriteFile(blocker, "x");
    path_ = (blocker / "p.VOR_K").string();
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(Captions(), (Boxes{"Export Failed"}));
    EXPECT_EQ(boxes_[0].text, "Failed to create file.");

    // A write that runs out of room half-way: the old file stays whole.
    path_ = (dir_.path() / "old.VOR_K").string();
    test_support::WriteFile(path_, "old contents");
    boxes_.clear();
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Captions(), (Boxes{"Export Failed"}));
    EXPECT_EQ(test_support::ReadFile(path_), "old contents");
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)->isEnabled());
}

TEST_F(ParamPageFile, ACancelledDialogChangesNothing) {
    path_.clear();
    EditSetValue(kFirstRow, "9");
    page_->OnImportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(SetText(kFirstRow), "9");
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT)->isEnabled());
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)->isEnabled());
}

// Import and Export stay off until their result box is answered; a person
// can click neither while the box is open.
TEST_F(ParamPageFile, ImportAndExportStayOffWhileTheirResultBoxIsOpen) {
    struct Case {
        const char* name;
        std::string file;  // the chosen path, below the test's folder
        bool import;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"export written", "drive.VOR_K", false, "Export Successful"},
        {"export refused", "no folder/drive.VOR_K", false, "Export Failed"},
        {"import read", "drive.VOR_K", true, "Import Successful"},
        {"import refused", "missing.VOR_K", true, "Import Failed"},
    };
    // A person answers the boxes.
    script_.reset();
    page_->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = (dir_.path() / c.file).string();
        if (c.import) {
            page_->OnImportClicked();
            ASSERT_TRUE(test_support::WaitForFileTasks());
        } else {
            page_->OnExportClicked();
            ASSERT_TRUE(test_support::WaitForFileTasks());
        }
        auto* box = test_support::VisibleWindow<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle().toStdString(), c.caption);
        EXPECT_FALSE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT)->isEnabled());
        EXPECT_FALSE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)->isEnabled());
        // A second click does nothing while the box is open.
        page_->OnImportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        page_->OnExportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        EXPECT_EQ(test_support::VisibleWindow<QMessageBox>(), box);
        box->button(QMessageBox::Ok)->click();
        EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT)->isEnabled());
        EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_EXPORT)->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([] { return test_support::VisibleWindow<QMessageBox>() == nullptr; }, 5000));
    }
}

TEST_F(ParamPageFile, AnOddDeviceTypeOffersEveryFile) {
    info_.device_type = "VOR_K)|*.exe";
    path_.clear();
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(filters_.at(0), "Parameter Files (*)");
}

}  // namespace
}  // namespace param_page_test
