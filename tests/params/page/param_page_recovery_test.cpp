// The parameter page keeps saying what the device holds: after failed block
// writes and failed block reads (rows that could not be read are shown empty
// and marked), import refuses what upload would refuse, files written
// elsewhere (rows in another order, bytes after the words) import, and the
// button texts show their ampersands.

#include <QKeySequence>
#include <QPushButton>
#include <map>
#include <set>

#include "params/transfer/param_file.h"
#include "platform/qt/file_dialog.h"
#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "tests/params/page/param_page_fixture.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_tasks.h"

namespace param_page_test {
namespace recovery {

using Request = device::ParamPageHooks::Request;
using Boxes = std::vector<std::string>;

constexpr int kWrite = 16;
constexpr int kRead = 3;
constexpr int kIllegalValue = 4;  // the exception code a refusing device answers with
// Type 4: velocity_limit (row 2, PN 14, 1..6000) in the first block,
// invert_signal (row 9, PN 28, two options), PN 112 (row 51) in the second
// block, PN 210 (row 100) in the third.
constexpr int kVelocityRow = 2;
constexpr int kOptionRow = 9;
constexpr int kSecondBlockRow = 51;

class Recovery : public ParamPageFixture {
protected:
    void StartFilled(int tableType, int language = 1) {
        ASSERT_NO_FATAL_FAILURE(Start(tableType, language));
        ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
        boxes_.clear();
        device_.ClearRequests();
    }

    std::int32_t DeviceValue(int pn) const {
        if (params::IsWideTableType(tableType_)) {
            return modbus_base::Compose32(device_.HoldingRegister(pn), device_.HoldingRegister(pn + 1));
        }
        return device_.HoldingRegister(pn);
    }

    // Every writable row shows the device's value in both cells, unmarked,
    // except the rows in the blocks starting at `unread`: both cells empty,
    // marked. The rows in the blocks starting at `kept` (blocks that were not
    // written) keep the set value they had in `setBefore` and show the
    // device's value (or nothing, when also unread) beside it, marked where
    // the two differ.
    void ExpectTableShowsDevice(const std::set<int>& unread = {}, const std::set<int>& kept = {},
                                const std::vector<std::string>& setBefore = {}) const {
        const ParamTableModel& model = page_->Grid().GetModel();
        const auto blocks = params::ParamRegisterBlocks(tableType_);
        const auto inBlocks = [&](const std::set<int>& starts, int pn) {
            bool in = false;
            for (const params::RegisterBlock& b : blocks) {
                in = in ||
                     (starts.contains(b.start) && params::BlockCovers(b, pn, params::ParamRegisterCount(tableType_)));
            }
            return in;
        };
        for (unsigned r = 0; r < model.GetRowCount(); ++r) {
            const int row = static_cast<int>(r);
            if (model.GetRowAccessText(row, SetValue) != params::kWritable) continue;
            const int pn = std::stoi(model.GetParamCell(r, PN));
            const bool inUnreadBlock = inBlocks(unread, pn);
            const bool inKeptBlock = inBlocks(kept, pn);
            SCOPED_TRACE("PN " + std::to_string(pn));
            if (inKeptBlock) {
                EXPECT_EQ(SetText(row), setBefore.at(r));
            }
            if (inUnreadBlock) {
                EXPECT_EQ(CurrentText(row), "");
                if (!inKeptBlock) {
                    EXPECT_EQ(SetText(row), "");
                }
                EXPECT_TRUE(Highlighted(row));
                continue;
            }
            const std::string kind = model.GetRowKindText(row, SetValue);
            if (kind == params::kEditStyle) {
                EXPECT_EQ(CurrentText(row), std::to_string(DeviceValue(pn)));
            } else {
                EXPECT_EQ(model.OptionIndexLookup(kind, CurrentText(row)), DeviceValue(pn));
            }
            if (inKeptBlock) {
                EXPECT_EQ(Highlighted(row), SetText(row) != CurrentText(row));
            } else {
                EXPECT_EQ(SetText(row), CurrentText(row));
                EXPECT_FALSE(Highlighted(row));
            }
        }
    }

    std::vector<std::string> SetColumn() const {
        std::vector<std::string> out;
        for (int r = 0; r < page_->Grid().GetItemCount(); ++r) out.push_back(SetText(r));
        return out;
    }

    void ClickUpload(Request request) {
        if (request == Request::Upload) {
            page_->OnUploadClicked();
        } else {
            page_->OnUploadAndSaveClicked();
        }
        ASSERT_TRUE(page_->IsRequested(request));
    }

    // One writable row per block with a value that the device does not hold
    // (a free number inside its limits, or another option), by block start.
    struct Edit {
        int row;
        int pn;
        std::int32_t value;
        std::string text;
    };
    std::map<int, Edit> OneEditPerBlock() const {
        const ParamTableModel& model = page_->Grid().GetModel();
        const int width = params::ParamRegisterCount(tableType_);
        std::map<int, Edit> edits;
        for (unsigned r = 0; r < model.GetRowCount(); ++r) {
            const int row = static_cast<int>(r);
            if (model.GetRowAccessText(row, SetValue) != params::kWritable) continue;
            const int pn = std::stoi(model.GetParamCell(r, PN));
            const std::string kind = model.GetRowKindText(row, SetValue);
            std::int32_t value = 0;
            std::string text;
            if (kind == params::kEditStyle) {
                const auto low = params::ParseWholeNumber(model.GetParamCell(r, MinValue)).value_or(0);
                const auto high = params::ParseWholeNumber(model.GetParamCell(r, MaxValue)).value_or(low);
                if (high <= low) continue;
                value = static_cast<std::int32_t>(DeviceValue(pn) == low ? low + 1 : low);
                text = std::to_string(value);
            } else {
                const int count = model.KindOptionCount(kind);
                if (count < 2) continue;
                value = (DeviceValue(pn) + 1) % count;
                text = model.OptionTextByIndex(kind, value);
            }
            for (const params::RegisterBlock& b : params::ParamRegisterBlocks(tableType_)) {
                if (params::BlockCovers(b, pn, width) && !edits.contains(b.start))
                    edits[b.start] = {row, pn, value, text};
            }
        }
        return edits;
    }
};

// ---- failed writes ------------------------------------------------------------------------------

struct FailedWriteCase {
    const char* name;
    Request request;
    int refusedWrite;  // the block (or command register) whose write the device refuses
    int refusedRead;   // -1: every read answered
    Boxes boxes;
    const char* text;  // of the last box
    std::set<int> unread;
    std::set<int> kept;  // blocks whose rows keep their set values
};

const FailedWriteCase kFailedWrites[] = {
    {"UploadSecondBlockRefused",
     Request::Upload,
     110,
     -1,
     {"Upload Confirmation", "Upload Failed"},
     "The device refused parameters 110–208; they were not written.",
     {},
     {110}},
    {"UploadSecondBlockRefusedAndUnreadable",
     Request::Upload,
     110,
     110,
     {"Upload Confirmation", "Upload Failed"},
     "The device refused parameters 110–208; they were not written.",
     {110},
     {110}},
    {"UploadAndSaveThirdBlockRefused",
     Request::UploadAndSave,
     210,
     -1,
     {"Upload and Save Confirmation", "Upload and Save Failed"},
     "The device refused parameters 210–234; they were not written.",
     {},
     {210}},
    {"FactoryResetCommandRefused",
     Request::FactoryReset,
     params::kCommandRegister,
     -1,
     {"Parameter Reset Confirmation", "Parameter Reset Failed"},
     "Device connection error.",
     {},
     {}},
};

void PrintTo(const FailedWriteCase& c, std::ostream* out) { *out << c.name; }

class FailedWrite : public Recovery, public ::testing::WithParamInterface<FailedWriteCase> {};

// The current values are read again; the rows of a refused block keep the
// set values that were to be written.
TEST_P(FailedWrite, TheTableIsReadAgainAndShowsTheDevice) {
    const FailedWriteCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartFilled(4));
    ASSERT_EQ(CurrentText(kVelocityRow), std::to_string(DeviceValue(14)));
    // Changed behind the page, in the second and third blocks.
    device_.SetHoldingRegister(113, 61);
    device_.SetHoldingRegister(211, 7);
    EditSetValue(kVelocityRow, "4000");
    EditSetValue(kSecondBlockRow, "99");
    if (c.request == Request::FactoryReset) {
        page_->Raise(c.request);
    } else {
        ASSERT_NO_FATAL_FAILURE(ClickUpload(c.request));
    }
    const std::vector<std::string> setBefore = SetColumn();
    device_.AddExceptionReply(kWrite, c.refusedWrite, kIllegalValue);
    if (c.refusedRead >= 0) device_.AddExceptionReply(kRead, c.refusedRead, kIllegalValue);
    ASSERT_NO_FATAL_FAILURE(Serve(c.request));

    EXPECT_EQ(Captions(), c.boxes);
    EXPECT_EQ(boxes_.back().text, c.text);
    if (c.request != Request::FactoryReset) {
        EXPECT_EQ(DeviceValue(14), 4000);  // the first block went through
    }
    ExpectTableShowsDevice(c.unread, c.kept, setBefore);
    // Nothing is saved after a failed write.
    for (const auto& w : Logged(kWrite, params::kCommandRegister)) EXPECT_NE(w.values.at(0), 0x5555);
}

INSTANTIATE_TEST_SUITE_P(Services, FailedWrite, ::testing::ValuesIn(kFailedWrites),
                         [](const ::testing::TestParamInfo<FailedWriteCase>& info) {
                             return std::string(info.param.name);
                         });

// One refused block write does not keep the later blocks from being written:
// every block is written once, in order, the user's edits in the other
// blocks reach the device, and the upload still fails, naming the refused
// parameters, whose rows keep the user's values.
struct RefusedBlockCase {
    const char* name;
    Request request;
    int tableType;
    int refusedBlock;
    const char* text;
};

const RefusedBlockCase kRefusedBlocks[] = {
    {"UploadFirstOfThree", Request::Upload, 4, 10, "The device refused parameters 10–108; they were not written."},
    {"UploadSecondOfThree", Request::Upload, 4, 110, "The device refused parameters 110–208; they were not written."},
    {"UploadFirstOfFour", Request::Upload, 6, 100, "The device refused parameters 104–198; they were not written."},
    {"UploadFirstOfTwo", Request::Upload, 2, 50, "The device refused parameters 50–89; they were not written."},
    {"UploadAndSaveFirstOfThree", Request::UploadAndSave, 4, 10,
     "The device refused parameters 10–108; they were not written."},
    {"UploadAndSaveSecondOfFour", Request::UploadAndSave, 6, 200,
     "The device refused parameters 200–298; they were not written."},
};

void PrintTo(const RefusedBlockCase& c, std::ostream* out) { *out << c.name; }

class RefusedBlock : public Recovery, public ::testing::WithParamInterface<RefusedBlockCase> {};

TEST_P(RefusedBlock, EveryOtherBlockIsStillWritten) {
    const RefusedBlockCase& c = GetParam();
    StartFilled(c.tableType);
    const auto blocks = params::ParamRegisterBlocks(c.tableType);
    const std::map<int, Edit> edits = OneEditPerBlock();
    ASSERT_EQ(edits.size(), blocks.size());
    for (const auto& [start, edit] : edits) EditSetValue(edit.row, edit.text);

    ClickUpload(c.request);
    const std::vector<std::string> setBefore = SetColumn();
    device_.AddExceptionReply(kWrite, c.refusedBlock, kIllegalValue);
    Serve(c.request);

    const bool save = c.request == Request::UploadAndSave;
    EXPECT_EQ(Captions(), save ? (Boxes{"Upload and Save Confirmation", "Upload and Save Failed"})
                               : (Boxes{"Upload Confirmation", "Upload Failed"}));
    EXPECT_EQ(boxes_.back().text, c.text);
    // Each block written once, in the order of the blocks.
    std::vector<int> written;
    for (const auto& w : Logged(kWrite)) {
        if (w.address != params::kCommandRegister) written.push_back(w.address);
    }
    std::vector<int> starts;
    for (const params::RegisterBlock& b : blocks) starts.push_back(b.start);
    EXPECT_EQ(written, starts);
    for (const auto& [start, edit] : edits) {
        SCOPED_TRACE("block " + std::to_string(start) + ", PN " + std::to_string(edit.pn));
        if (start == c.refusedBlock) {
            EXPECT_NE(DeviceValue(edit.pn), edit.value);
        } else {
            EXPECT_EQ(DeviceValue(edit.pn), edit.value);
        }
    }
    // The table is read again and shows the device beside the set values
    // that were not written; nothing was saved.
    ExpectTableShowsDevice({}, {c.refusedBlock}, setBefore);
    EXPECT_TRUE(Highlighted(edits.at(c.refusedBlock).row));
    for (const auto& w : Logged(kWrite, params::kCommandRegister)) EXPECT_NE(w.values.at(0), 0x5555);
}

INSTANTIATE_TEST_SUITE_P(Services, RefusedBlock, ::testing::ValuesIn(kRefusedBlocks),
                         [](const ::testing::TestParamInfo<RefusedBlockCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- failed reads ---------------------------------------------------------------------------------

TEST_F(Recovery, RowsOfABlockThatCannotBeReadAreShownUnreadAndTheUserIsTold) {
    ASSERT_NO_FATAL_FAILURE(StartFilled(4));
    for (const bool reconnection : {false, true}) {
        SCOPED_TRACE(reconnection ? "re-read after a reconnection" : "Read button");
        boxes_.clear();
        device_.SetHoldingRegister(11, 42);   // first block
        device_.SetHoldingRegister(113, 61);  // second block, which cannot be read
        EditSetValue(kSecondBlockRow, "99");
        device_.AddExceptionReply(kRead, 110, kIllegalValue);
        if (reconnection) {
            ASSERT_TRUE(
                RunOnHarnessThread([this](platform::StopToken stop) { page_->ReadCurrentValues(link_, stop); }));
        } else {
            page_->Raise(Request::Read);
            ASSERT_NO_FATAL_FAILURE(Serve(Request::Read));
        }
        ASSERT_EQ(Captions(), (Boxes{"Read Incomplete"}));
        EXPECT_EQ(boxes_[0].text, "Some parameters could not be read; their rows are left empty.");
        EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::Ok);
        ExpectTableShowsDevice({110});

        // An unread row is never written from a guess.
        boxes_.clear();
        page_->OnUploadClicked();
        EXPECT_EQ(Captions(), (Boxes{"Write Value Error"}));
        EXPECT_FALSE(page_->IsRequested(Request::Upload));

        // Once the block answers again the table is whole, without a word.
        device_.ClearExceptionReplies();
        boxes_.clear();
        page_->Raise(Request::Read);
        ASSERT_NO_FATAL_FAILURE(Serve(Request::Read));
        EXPECT_TRUE(boxes_.empty());
        ExpectTableShowsDevice();
    }
}

TEST_F(Recovery, TheIncompleteReadMessageInChinese) {
    ASSERT_NO_FATAL_FAILURE(StartFilled(4, 0));
    device_.AddExceptionReply(kRead, 210, kIllegalValue);
    page_->Raise(Request::Read);
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Read));
    ASSERT_EQ(Captions(), (Boxes{"读取不完整"}));
    EXPECT_EQ(boxes_[0].text, "部分参数读取失败，相应行显示为空。");
    ExpectTableShowsDevice({210});
}

// ---- ranges: upload and import agree -------------------------------------------------------------

TEST_F(Recovery, TheDevicesOwnOutOfRangeValueIsWrittenBackAsItIs) {
    // Register 65 (DI15_filter, 0..255) holds 65535.
    ASSERT_NO_FATAL_FAILURE(Start(1));
    registers_.holding_registers[65] = 65535;
    device_.SetRegisterMap(registers_);
    ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
    boxes_.clear();
    device_.ClearRequests();
    ASSERT_EQ(CurrentText(15), "65535");
    EditSetValue(0, "7");
    ASSERT_NO_FATAL_FAILURE(ClickUpload(Request::Upload));
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Upload));
    EXPECT_EQ(Captions(), (Boxes{"Upload Confirmation", "Upload Successful"}));
    EXPECT_EQ(device_.HoldingRegister(50), 7);
    const auto writes = Logged(kWrite, 50);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].values.at(15), 65535);
    // A value the user set is still held to the range.
    EditSetValue(15, "65534");
    boxes_.clear();
    page_->OnUploadClicked();
    EXPECT_EQ(Captions(), (Boxes{"Write Value Error"}));
    EXPECT_EQ(boxes_[0].text, "Register 65 value is out of range!");
}

class RecoveryFile : public Recovery {
protected:
    void SetUp() override {
        platform::SetFileDialogSeam([this](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
            return QString::fromStdString(path_.string());
        });
        path_ = dir_.path() / "p.VOR_K";
    }
    void TearDown() override {
        platform::SetFileDialogSeam({});
        Recovery::TearDown();
    }
    // The words an export of the table would write now.
    params::ParamFileWords Exported() const {
        std::vector<std::string> current;
        for (unsigned r = 0; r < page_->Grid().GetModel().GetRowCount(); ++r)
            current.push_back(CurrentText(static_cast<int>(r)));
        return params::ExportWords(page_->Grid().GetModel(), current);
    }
    std::vector<bool> Marks() const {
        std::vector<bool> out;
        for (int r = 0; r < page_->Grid().GetItemCount(); ++r) out.push_back(Highlighted(r));
        return out;
    }

    test_support::TempDir dir_;
    std::filesystem::path path_;
};

TEST_F(RecoveryFile, TheDevicesOwnOutOfRangeValueRoundTrips) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    registers_.holding_registers[65] = 65535;
    device_.SetRegisterMap(registers_);
    ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
    boxes_.clear();
    page_->OnExportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EditSetValue(15, "3");
    page_->OnImportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(Captions(), (Boxes{"Export Successful", "Import Successful"}));
    EXPECT_EQ(SetText(15), "65535");
    EXPECT_FALSE(Highlighted(15));
}

struct HostileCase {
    const char* name;
    int tableType;
    int language;
    int row;
    std::int32_t value;
    const char* caption;
    const char* text;
};

const HostileCase kHostile[] = {
    {"FilterAboveItsRange", 1, 1, 0, 999999, "Import Failed", "Register 50 value is out of range!"},
    {"FilterBelowItsRange", 1, 1, 0, -1, "Import Failed", "Register 50 value is out of range!"},
    {"FilterInChinese", 1, 0, 0, 256, "导入失败", "寄存器 50 的值超出范围！"},
    {"VelocityLimitAboveItsMaximum", 4, 1, kVelocityRow, 99999, "Import Failed", "Register 14 value is out of range!"},
    {"OptionBeyondItsList", 4, 1, kOptionRow, 2, "Import Failed", "Register 28 value is out of range!"},
    {"NegativeOption", 4, 1, kOptionRow, -5, "Import Failed", "Register 28 value is out of range!"},
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileFile : public RecoveryFile, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFile, IsRefusedWholeNamingTheRow) {
    const HostileCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartFilled(c.tableType, c.language));
    // A correct check word over values that change many rows, one of them
    // outside its range.
    params::ParamFileWords words = Exported();
    if (c.tableType == 1) words.values[1] = 9;
    if (c.tableType == 4) words.values[0] = 5;
    words.values[static_cast<std::size_t>(c.row)] = c.value;
    // The rows come in another order, which alone would be accepted.
    std::reverse(words.numbers.begin(), words.numbers.end());
    std::reverse(words.values.begin(), words.values.end());
    test_support::WriteFile(path_, params::EncodeParamFile(words.numbers, words.values));
    EditSetValue(3, "5");
    const auto setBefore = SetColumn();
    const auto marksBefore = Marks();
    page_->OnImportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, c.caption);
    EXPECT_EQ(boxes_[0].text, c.text);
    EXPECT_EQ(SetColumn(), setBefore);
    EXPECT_EQ(Marks(), marksBefore);
    EXPECT_TRUE(page_->Button(TAB_SUB_DIALOG_PARAM::IDC_IMPORT)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Import, HostileFile, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RecoveryFile, FilesWrittenElsewhereImportByRowNumber) {
    ASSERT_NO_FATAL_FAILURE(StartFilled(4));
    struct Case {
        const char* name;
        bool reversed;
        std::string tail;
    };
    const Case cases[] = {
        {"bytes after the words", false, std::string("\x01\x02\x03\x04\x05\x06\x07", 7)},
        {"rows in another order", true, ""},
        {"both", true, std::string(4096, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_->Raise(Request::Read);
        ASSERT_NO_FATAL_FAILURE(Serve(Request::Read));
        boxes_.clear();
        params::ParamFileWords words = Exported();
        words.values[kVelocityRow] = 4000;
        words.values[kOptionRow] = 1;
        words.values[kSecondBlockRow] = 77;
        if (c.reversed) {
            std::reverse(words.numbers.begin(), words.numbers.end());
            std::reverse(words.values.begin(), words.values.end());
        }
        test_support::WriteFile(path_, params::EncodeParamFile(words.numbers, words.values) + c.tail);
        page_->OnImportClicked();
        ASSERT_TRUE(test_support::WaitForFileTasks());
        EXPECT_EQ(Captions(), (Boxes{"Import Successful"}));
        EXPECT_EQ(SetText(kVelocityRow), "4000");
        EXPECT_EQ(SetText(kOptionRow), "1=Inverted");
        EXPECT_EQ(SetText(kSecondBlockRow), "77");
        for (int r = 0; r < page_->Grid().GetItemCount(); ++r) {
            const bool changed = r == kVelocityRow || r == kOptionRow || r == kSecondBlockRow;
            EXPECT_EQ(Highlighted(r), changed) << "row " << r;
            if (!changed) {
                EXPECT_EQ(SetText(r), CurrentText(r)) << "row " << r;
            }
        }
    }
}

// ---- an imported file that the device partly refuses ----------------------------------------------

struct RefusedImportCase {
    const char* name;
    Request request;
    int tableType;
    int language;
    std::set<int> refused;  // blocks whose writes the device refuses
    Boxes boxes;
    const char* text;
    const char* successCaption;
};

const RefusedImportCase kRefusedImports[] = {
    {"Upload",
     Request::Upload,
     4,
     1,
     {110},
     {"Upload Confirmation", "Upload Failed"},
     "The device refused parameters 110–208; they were not written.",
     "Upload Successful"},
    {"UploadAndSave",
     Request::UploadAndSave,
     4,
     1,
     {110},
     {"Upload and Save Confirmation", "Upload and Save Failed"},
     "The device refused parameters 110–208; they were not written.",
     "Upload and Save Successful"},
    {"UploadInChinese",
     Request::Upload,
     4,
     0,
     {110},
     {"上传确认", "上传失败"},
     "设备拒绝写入参数 110–208，这些参数未写入。",
     "上传成功"},
    {"TwoBlocksApart",
     Request::Upload,
     4,
     1,
     {10, 210},
     {"Upload Confirmation", "Upload Failed"},
     "The device refused parameters 10–108, 210–234; they were not written.",
     "Upload Successful"},
    {"TwoBlocksApartInChinese",
     Request::UploadAndSave,
     4,
     0,
     {10, 210},
     {"上传并保存确认", "上传并保存失败"},
     "设备拒绝写入参数 10–108、210–234，这些参数未写入。",
     "上传并保存成功"},
    {"NeighbouringBlocks",
     Request::UploadAndSave,
     4,
     1,
     {10, 110},
     {"Upload and Save Confirmation", "Upload and Save Failed"},
     "The device refused parameters 10–208; they were not written.",
     "Upload and Save Successful"},
    {"SixteenBitRegisters",
     Request::Upload,
     2,
     1,
     {100},
     {"Upload Confirmation", "Upload Failed"},
     "The device refused parameters 150–161; they were not written.",
     "Upload Successful"},
    {"BlockWithoutParameters",
     Request::Upload,
     1,
     1,
     {100},
     {"Upload Confirmation", "Upload Failed"},
     "The device refused parameters 100–199; they were not written.",
     "Upload Successful"},
};

void PrintTo(const RefusedImportCase& c, std::ostream* out) { *out << c.name; }

class RefusedImport : public RecoveryFile, public ::testing::WithParamInterface<RefusedImportCase> {};

TEST_P(RefusedImport, TheRefusedRowsKeepTheImportedValuesUntilAnUploadWritesThem) {
    const RefusedImportCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartFilled(c.tableType, c.language));
    const std::map<int, Edit> edits = OneEditPerBlock();
    ASSERT_FALSE(edits.empty());
    params::ParamFileWords words = Exported();
    for (const auto& [start, edit] : edits) words.values[static_cast<std::size_t>(edit.row)] = edit.value;
    test_support::WriteFile(path_, params::EncodeParamFile(words.numbers, words.values));
    page_->OnImportClicked();
    ASSERT_TRUE(test_support::WaitForFileTasks());
    ASSERT_EQ(boxes_.size(), 1u);
    for (const auto& [start, edit] : edits) ASSERT_TRUE(Highlighted(edit.row)) << "PN " << edit.pn;

    boxes_.clear();
    ASSERT_NO_FATAL_FAILURE(ClickUpload(c.request));
    for (const int block : c.refused) device_.AddExceptionReply(kWrite, block, kIllegalValue);
    ASSERT_NO_FATAL_FAILURE(Serve(c.request));
    EXPECT_EQ(Captions(), c.boxes);
    EXPECT_EQ(boxes_.back().text, c.text);
    for (const auto& [start, edit] : edits) {
        SCOPED_TRACE("PN " + std::to_string(edit.pn));
        EXPECT_EQ(SetText(edit.row), edit.text);
        if (c.refused.contains(start)) {
            // Not on the device: the imported value stays, marked beside the device's.
            EXPECT_NE(DeviceValue(edit.pn), edit.value);
            EXPECT_NE(CurrentText(edit.row), edit.text);
            EXPECT_TRUE(Highlighted(edit.row));
        } else {
            EXPECT_EQ(DeviceValue(edit.pn), edit.value);
            EXPECT_EQ(CurrentText(edit.row), edit.text);
            EXPECT_FALSE(Highlighted(edit.row));
        }
    }
    EXPECT_TRUE(Logged(kWrite, params::kCommandRegister).empty()) << "nothing is saved after a refusal";

    // Once the device takes them, the next upload writes the kept values.
    device_.ClearExceptionReplies();
    device_.ClearRequests();
    boxes_.clear();
    ASSERT_NO_FATAL_FAILURE(ClickUpload(c.request));
    ASSERT_NO_FATAL_FAILURE(Serve(c.request));
    EXPECT_EQ(Captions(), (Boxes{c.boxes.front(), c.successCaption}));
    const auto saved = device_.SavedHoldingRegisters();
    for (const auto& [start, edit] : edits) {
        SCOPED_TRACE("PN " + std::to_string(edit.pn));
        EXPECT_EQ(DeviceValue(edit.pn), edit.value);
        EXPECT_EQ(SetText(edit.row), edit.text);
        EXPECT_EQ(CurrentText(edit.row), edit.text);
        EXPECT_FALSE(Highlighted(edit.row));
        if (c.request == Request::UploadAndSave) {
            EXPECT_EQ(saved.at(static_cast<std::size_t>(edit.pn)), device_.HoldingRegister(edit.pn));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Services, RefusedImport, ::testing::ValuesIn(kRefusedImports),
                         [](const ::testing::TestParamInfo<RefusedImportCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- texts -------------------------------------------------------------------------------------------

// What Qt shows of a control text that it reads for a shortcut letter: "&&"
// is one "&", a lone "&" marks the next character and is not shown.
std::string Shown(const QString& text) {
    std::string out;
    const std::string raw = text.toStdString();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&' && i + 1 < raw.size()) ++i;
        out.push_back(raw[i]);
    }
    return out;
}

TEST(ParamPageTexts, ButtonTextsShowTheirAmpersands) {
    test_support::App();
    for (const int language : {1, 0}) {
        ConnectionInfo info;
        info.language_index = LanguageFromIndex(language);
        TAB_SUB_DIALOG_PARAM page;
        page.SetConnectionInfo(&info);
        page.ApplyPageTexts(4);
        struct Case {
            int id;
            const char* english;
            const char* chinese;
        };
        for (const Case& c : {Case{TAB_SUB_DIALOG_PARAM::IDC_UPLOAD_AND_SAVE, "Upload & Save", "上传并保存"},
                              Case{TAB_SUB_DIALOG_PARAM::IDC_UPLOAD, "Upload", "上传"}}) {
            const QPushButton* button = page.Button(c.id);
            const std::string expected = language == 1 ? c.english : c.chinese;
            EXPECT_EQ(Shown(button->text()), expected);
            EXPECT_TRUE(button->shortcut().isEmpty()) << expected;
        }
    }
}

}  // namespace recovery
}  // namespace param_page_test
