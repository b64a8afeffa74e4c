#include "params/transfer/param_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "device/link/modbus_base.h"
#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "params/param_table_model.h"
#include "platform/worker.h"

namespace params {

namespace {

constexpr std::size_t RequestIndex(ParamTransfer::Request request) { return static_cast<std::size_t>(request); }

// Index of the kept upload values of a request.
std::size_t UploadSlot(ParamTransfer::Request request) { return request == ParamTransfer::Request::Upload ? 0 : 1; }

// The column-width set of a table type.
int WidthSet(int tableType) {
    if (tableType <= 2) return 0;
    return tableType == 3 ? 1 : 2;
}

// Connection failure text, shared by the services.
constexpr const char* kConnectionErrorEn = "Device connection error.";
constexpr const char* kConnectionErrorZh = "设备连接异常";

// The boxes of Upload and of Upload & Save.
struct UploadTexts {
    const char* confirmCaptionEn;
    const char* confirmCaptionZh;
    const char* confirmTextEn;
    const char* confirmTextZh;
    const char* successCaptionEn;
    const char* successCaptionZh;
    const char* successTextEn;
    const char* successTextZh;
    const char* failureCaptionEn;
    const char* failureCaptionZh;
};

constexpr UploadTexts kUploadTexts{
    "Upload Confirmation", "上传确认", "Do you want to upload the settings?",        "是否上传设定值？",
    "Upload Successful",   "上传成功", "Settings have been uploaded to the device.", "设定值已上传到设备",
    "Upload Failed",       "上传失败"};

constexpr UploadTexts kUploadAndSaveTexts{"Upload and Save Confirmation",
                                          "上传并保存确认",
                                          "Do you want to apply and save the current settings to the device?",
                                          "是否将当前值应用并保存到设备？",
                                          "Upload and Save Successful",
                                          "上传并保存成功",
                                          "Uploaded and saved successfully.",
                                          "已上传并保存。",
                                          "Upload and Save Failed",
                                          "上传并保存失败"};

}  // namespace

std::string ParamTransfer::ConnectionErrorText(::Language language) {
    return Pick(language, kConnectionErrorEn, kConnectionErrorZh);
}

ParamTransfer::ParamTransfer(ParamTableModel& model, ParamSheet& sheet)
    : model_(model), sheet_(sheet), sleep_(platform::SleepFor) {}

bool ParamTransfer::IsRequested(Request request) const { return requests_[RequestIndex(request)].load() != 0; }

void ParamTransfer::Raise(Request request) { requests_[RequestIndex(request)].store(1); }

void ParamTransfer::PrepareUpload(Request request, std::vector<std::optional<std::int32_t>> values) {
    std::lock_guard lock(mutex_);
    uploads_[UploadSlot(request)] = std::move(values);
}

std::optional<std::vector<std::optional<std::int32_t>>> ParamTransfer::TakeUpload(Request request) {
    std::lock_guard lock(mutex_);
    return std::exchange(uploads_[UploadSlot(request)], std::nullopt);
}

std::string ParamTransfer::Text(const char* english, const char* chinese) const {
    return Pick(language_.load(), english, chinese);
}

platform::BoxResult ParamTransfer::Show(platform::StopToken stop, const std::string& caption, const std::string& text,
                                        platform::BoxButtons buttons) {
    platform::BoxRequest request;
    request.caption = caption;
    request.text = text;
    request.buttons = buttons;
    return sheet_.ShowBox(stop, request);
}

ParamTransfer::Question ParamTransfer::ConfirmQuestion(Request request, ::Language language) {
    const char* captionEn = "";
    const char* captionZh = "";
    const char* textEn = "";
    const char* textZh = "";
    switch (request) {
        case Request::Upload:
        case Request::UploadAndSave: {
            const UploadTexts& texts = request == Request::Upload ? kUploadTexts : kUploadAndSaveTexts;
            captionEn = texts.confirmCaptionEn;
            captionZh = texts.confirmCaptionZh;
            textEn = texts.confirmTextEn;
            textZh = texts.confirmTextZh;
            break;
        }
        case Request::Save:
            captionEn = "Save Confirmation";
            captionZh = "保存确认";
            textEn = "Do you want to save the current settings to the device?";
            textZh = "是否保存当前值到设备？";
            break;
        case Request::FactoryReset:
            captionEn = "Parameter Reset Confirmation";
            captionZh = "参数恢复确认";
            textEn = "Restore parameters to factory defaults?";
            textZh = "是否将参数恢复为出厂默认值？";
            break;
        case Request::Reboot:
            captionEn = "Restart Confirmation";
            captionZh = "重启确认";
            textEn = "Restart the device?";
            textZh = "是否重启？";
            break;
        case Request::Read:
            break;
    }
    return Question{Pick(language, captionEn, captionZh), Pick(language, textEn, textZh)};
}

bool ParamTransfer::Confirm(platform::StopToken stop, Request request) {
    const Question question = ConfirmQuestion(request, language_.load());
    return Show(stop, question.caption, question.text, platform::BoxButtons::YesNo) == platform::BoxResult::Yes;
}

void ParamTransfer::Tell(platform::StopToken stop, const char* captionEn, const char* captionZh, const char* textEn,
                         const char* textZh) {
    Show(stop, Text(captionEn, captionZh), Text(textEn, textZh), platform::BoxButtons::Ok);
}

// ---- table ---------------------------------------------------------------------------

void ParamTransfer::FillTable(modbus_base& link, platform::StopToken stop) {
    // The table type comes first: without one nothing is installed, so a
    // later connection starts from a clean grid.
    const int tableType = model_.GetTableType();
    if (tableType == 0) {
        Show(stop, "", "未初始化表类型", platform::BoxButtons::Ok);
        return;
    }
    tableType_.store(tableType);
    const ::Language language = language_.load();
    const int mode = model_.GetModelMode();

    const auto& widthSet = model_.Catalogue().ColumnWidthSets[static_cast<std::size_t>(WidthSet(tableType))];
    std::vector<std::string> headings;
    std::vector<int> widths;
    for (int c = 0; c < ParamTableModel::GetColumnCount(mode); ++c) {
        headings.push_back(ParamTableModel::GetColumnHeader(c, language, mode));
        widths.push_back(c < static_cast<int>(widthSet.size()) ? widthSet[static_cast<std::size_t>(c)] : 80);
    }
    if (!sheet_.PrepareTable(stop, headings, widths)) return;

    model_.FillRows();
    std::vector<ShownRow> rows;
    const unsigned count = model_.GetRowCount();
    rows.reserve(count);
    for (unsigned r = 0; r < count; ++r) {
        ShownRow shown;
        for (int c = 0; c < static_cast<int>(shown.size()); ++c) {
            if (c == CurrentValue) continue;  // rendered from the registers below
            shown[static_cast<std::size_t>(c)] = LanguageSide(model_.GetCellText(r, c), language);
        }
        const int row = static_cast<int>(r);
        const std::string pn = model_.GetParamCell(r, PN);
        const auto address = ParamAddress(pn, tableType);
        if (address) {
            const auto warn = [&] {
                const std::string number = std::to_string(DecimalConversion(pn));
                const std::string text =
                    language == ::Language::English
                        ? "Parameter [P" + number +
                              "] is of a type or format not supported by the current software version.\r\n Please "
                              "reconfigure this parameter or upgrade to the latest debugging software for full "
                              "support."
                        : "检测到【P" + number +
                              "】号参数为当前软件版本不支持的类型或格式。\r\n请 重新配置该参数，或 "
                              "升级至最新版调试软件 以获得完整支持。";
                Show(stop, Text("Failed to load parameters.", "参数加载失败"), text, platform::BoxButtons::YesNo);
            };
            const RenderedCells cells =
                RenderValueCell(model_, row, ImageValue(link, tableType, *address), tableType, warn);
            if (cells.setValue) shown[SetValue] = *cells.setValue;
            if (cells.currentValue) shown[CurrentValue] = *cells.currentValue;
        }
        if (stop.stop_requested()) return;
        rows.push_back(std::move(shown));
    }
    if (!sheet_.ShowTable(stop, rows)) return;
    {
        // The window fills the table right after its full read succeeded:
        // the image holds what the device sent.
        std::lock_guard lock(mutex_);
        blockRead_.assign(ParamRegisterBlocks(tableType).size(), true);
    }
    tableFilled_.store(true);
}

bool ParamTransfer::ReadCurrentValues(modbus_base& link, platform::StopToken stop) {
    return ReadAndShow(link, stop, std::vector<bool>(ParamRegisterBlocks(tableType_.load()).size(), false));
}

bool ParamTransfer::ReadAndShow(modbus_base& link, platform::StopToken stop, const std::vector<bool>& keepSetValues) {
    const int tableType = tableType_.load();
    const auto blocks = ParamRegisterBlocks(tableType);
    std::vector<bool> read(blocks.size());
    bool all = true;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const RegisterBlock& block = blocks[b];
        read[b] = link.ReadRegisters(block.start, block.count, modbus_base::HoldingEntry(block.start)) == block.count;
        all = all && read[b];
    }
    {
        std::lock_guard lock(mutex_);
        blockRead_ = read;
    }
    if (!tableFilled_.load()) return all;

    // A row shows the device's value when all its registers arrived, and
    // nothing, marked, when one of them lies in a block that did not. A row
    // with a register in a block whose set values stay keeps its set value.
    const int width = ParamRegisterCount(tableType);
    const auto blockOf = [&](int reg) -> std::optional<std::size_t> {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (BlockCovers(blocks[b], reg, 1)) return b;
        }
        return std::nullopt;
    };
    std::vector<ReadRow> rows(model_.GetRowCount());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        if (model_.GetRowAccessText(row, SetValue) != kWritable) continue;
        const auto address = ParamAddress(model_.GetParamCell(static_cast<unsigned>(r), PN), tableType);
        if (!address) continue;
        bool whole = true;
        bool lost = false;
        bool keep = false;
        for (int reg = *address; reg < *address + width; ++reg) {
            const auto b = blockOf(reg);
            whole = whole && b && read[*b];
            lost = lost || (b && !read[*b]);
            keep = keep || (b && *b < keepSetValues.size() && keepSetValues[*b]);
        }
        if (lost) {
            rows[r] = {ReadRow::Kind::Unread, "", keep};
        } else if (whole) {
            rows[r] = {ReadRow::Kind::Value,
                       ReadValueText(model_, row, ImageValue(link, tableType, *address), tableType), keep};
        }
    }
    sheet_.ShowReadValues(stop, rows);
    return all;
}

void ParamTransfer::ReadAndReport(modbus_base& link, platform::StopToken stop) {
    if (ReadCurrentValues(link, stop) || !tableFilled_.load()) return;
    Tell(stop, "Read Incomplete", "读取不完整", "Some parameters could not be read; their rows are left empty.",
         "部分参数读取失败，相应行显示为空。");
}

void ParamTransfer::ConnectionLost() { MarkAllStale(); }

void ParamTransfer::MarkAllStale() {
    std::lock_guard lock(mutex_);
    blockRead_.assign(ParamRegisterBlocks(tableType_.load()).size(), false);
}

// ---- device traffic --------------------------------------------------------------------

bool ParamTransfer::RefreshStaleBlocks(modbus_base& link) {
    const auto blocks = ParamRegisterBlocks(tableType_.load());
    std::vector<bool> read;
    {
        std::lock_guard lock(mutex_);
        read = blockRead_;
    }
    read.resize(blocks.size(), false);
    bool all = true;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (read[b]) continue;
        const RegisterBlock& block = blocks[b];
        read[b] = link.ReadRegisters(block.start, block.count, modbus_base::HoldingEntry(block.start)) == block.count;
        if (!read[b]) {
            all = false;
            break;
        }
    }
    std::lock_guard lock(mutex_);
    blockRead_ = read;
    return all;
}

int ParamTransfer::StoreSetValues(modbus_base& link, const std::vector<std::optional<std::int32_t>>& values) {
    if (!tableFilled_.load()) return -1;
    if (model_.GetModelMode() != 1) std::abort();  // a filled table is a parameter table
    const int tableType = tableType_.load();
    for (std::size_t r = 0; r < values.size() && r < model_.GetRowCount(); ++r) {
        if (!values[r]) continue;
        const auto address = ParamAddress(model_.GetParamCell(static_cast<unsigned>(r), PN), tableType);
        if (address) StoreImageValue(link, tableType, *address, *values[r]);
    }
    return 1;
}

std::vector<ParamTransfer::BlockWrite> ParamTransfer::WriteBlocks(modbus_base& link) {
    // From the first write on, the image is no longer what the device holds.
    MarkAllStale();
    // A refused block does not keep the later ones from the device.
    const auto blocks = ParamRegisterBlocks(tableType_.load());
    std::vector<BlockWrite> writes;
    writes.reserve(blocks.size());
    blocksWritten_.store(0);
    for (const RegisterBlock& block : blocks) {
        const int written = link.WriteRegisters(block.start, block.count, modbus_base::HoldingEntry(block.start));
        const int error = errno;
        if (written == block.count) {
            writes.push_back(BlockWrite::Written);
            blocksWritten_.fetch_add(1);
        } else if (written < 0 && modbus_base::IsExceptionReply(error)) {
            writes.push_back(BlockWrite::Refused);
        } else {
            writes.push_back(BlockWrite::Failed);
        }
    }
    return writes;
}

std::string ParamTransfer::RefusedText(const std::vector<BlockWrite>& writes) const {
    const int tableType = tableType_.load();
    const auto blocks = ParamRegisterBlocks(tableType);
    const int width = ParamRegisterCount(tableType);
    const auto refused = [&](std::size_t b) { return b < writes.size() && writes[b] == BlockWrite::Refused; };
    // Refused blocks next to each other make one range: from the parameter
    // with the lowest register in them to the one with the highest, named by
    // their PN texts. A range without parameters is named by its registers.
    std::vector<std::string> ranges;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (!refused(b)) continue;
        std::size_t end = b;
        while (refused(end + 1)) ++end;
        const int first = blocks[b].start;
        const int last = blocks[end].start + blocks[end].count - 1;
        std::optional<std::pair<int, std::string>> low;
        std::optional<std::pair<int, std::string>> high;
        for (unsigned r = 0; r < model_.GetRowCount(); ++r) {
            const std::string pn = model_.GetParamCell(r, PN);
            const auto address = ParamAddress(pn, tableType);
            if (!address || *address + width - 1 < first || *address > last) continue;
            if (!low || *address < low->first) low = {{*address, pn}};
            if (!high || *address > high->first) high = {{*address, pn}};
        }
        if (!low) {
            ranges.push_back(std::to_string(first) + "–" + std::to_string(last));
        } else if (low->first == high->first) {
            ranges.push_back(low->second);
        } else {
            ranges.push_back(low->second + "–" + high->second);
        }
        b = end;
    }
    const bool english = language_.load() == ::Language::English;
    std::string list;
    for (const std::string& range : ranges) {
        if (!list.empty()) list += english ? ", " : "、";
        list += range;
    }
    return english ? "The device refused parameters " + list + "; they were not written."
                   : "设备拒绝写入参数 " + list + "，这些参数未写入。";
}

bool ParamTransfer::SendCommand(modbus_base& link, platform::StopToken stop, std::uint16_t code) {
    const int entry = modbus_base::HoldingEntry(kCommandRegister);
    link.SetRegister(entry, 0);
    const bool cleared = link.WriteRegisters(kCommandRegister, 1, entry) == 1;
    if (!sleep_(stop, std::chrono::milliseconds(kCommandPauseMs))) return false;
    link.SetRegister(entry, code);
    const bool sent = link.WriteRegisters(kCommandRegister, 1, entry) == 1;
    return cleared && sent;
}

// ---- services ----------------------------------------------------------------------------

void ParamTransfer::Serve(Request request, modbus_base& link, platform::StopToken stop) {
    if (requests_[RequestIndex(request)].exchange(0) == 0) return;
    lastSucceeded_.store(false);
    sheet_.SetServiceRunning(stop, true);
    switch (request) {
        case Request::Upload:
            DoUpload(link, stop);
            break;
        case Request::Save:
            DoSave(link, stop);
            break;
        case Request::UploadAndSave:
            DoUploadAndSave(link, stop);
            break;
        case Request::FactoryReset:
            DoFactoryReset(link, stop);
            break;
        case Request::Read:
            DoRead(link, stop);
            break;
        case Request::Reboot:
            DoReboot(link, stop);
            break;
    }
    sheet_.SetServiceRunning(stop, false);
}

void ParamTransfer::DoUpload(modbus_base& link, platform::StopToken stop) { Upload(Request::Upload, link, stop); }

void ParamTransfer::DoSave(modbus_base& link, platform::StopToken stop) {
    if (!Confirm(stop, Request::Save)) return;
    if (SendCommand(link, stop, kCommandSave)) {
        lastSucceeded_.store(true);
        Tell(stop, "Save Successful", "保存成功", "Current settings have been saved to the device.",
             "当前值已保存到设备。");
    } else {
        Tell(stop, "Save Failed", "保存失败", kConnectionErrorEn, kConnectionErrorZh);
    }
    const int entry = modbus_base::HoldingEntry(kCommandRegister);
    link.SetRegister(entry, 0);
    link.WriteRegisters(kCommandRegister, 1, entry);
}

void ParamTransfer::DoUploadAndSave(modbus_base& link, platform::StopToken stop) {
    Upload(Request::UploadAndSave, link, stop);
}

void ParamTransfer::Upload(Request request, modbus_base& link, platform::StopToken stop) {
    const bool save = request == Request::UploadAndSave;
    const UploadTexts& texts = save ? kUploadAndSaveTexts : kUploadTexts;
    blocksWritten_.store(0);
    if (!Confirm(stop, request)) return;
    const auto values = TakeUpload(request);
    const bool checked = values && tableFilled_.load();
    bool done = false;
    std::vector<BlockWrite> writes;
    // Stale blocks are read first, so that no register is written with
    // words the device did not send. Every block is written, and the table
    // is read again after a failed write as well; the rows of a block that
    // was not written keep the user's values for the next upload. Nothing is
    // saved unless every write and the read-back went through.
    if (checked && RefreshStaleBlocks(link) && StoreSetValues(link, *values) == 1) {
        writes = WriteBlocks(link);
        std::vector<bool> notWritten(writes.size());
        for (std::size_t b = 0; b < writes.size(); ++b) notWritten[b] = writes[b] != BlockWrite::Written;
        const bool readBack = ReadAndShow(link, stop, notWritten);
        const bool written = std::ranges::find(notWritten, true) == notWritten.end();
        done = written && readBack && (!save || SendCommand(link, stop, kCommandSave));
    }
    // When the device refused blocks and every other write went through, the
    // link is fine: the box names what was not written.
    const bool refused = std::ranges::find(writes, BlockWrite::Refused) != writes.end() &&
                         std::ranges::find(writes, BlockWrite::Failed) == writes.end();
    if (done) {
        lastSucceeded_.store(true);
        Tell(stop, texts.successCaptionEn, texts.successCaptionZh, texts.successTextEn, texts.successTextZh);
    } else if (!checked) {
        Tell(stop, texts.failureCaptionEn, texts.failureCaptionZh, "Parameter validation failed.", "参数校验异常");
    } else if (refused) {
        Show(stop, Text(texts.failureCaptionEn, texts.failureCaptionZh), RefusedText(writes), platform::BoxButtons::Ok);
    } else {
        Tell(stop, texts.failureCaptionEn, texts.failureCaptionZh, kConnectionErrorEn, kConnectionErrorZh);
    }
}

void ParamTransfer::DoFactoryReset(modbus_base& link, platform::StopToken stop) {
    if (!Confirm(stop, Request::FactoryReset)) return;
    const bool sent = SendCommand(link, stop, kCommandFactoryReset);
    MarkAllStale();
    // Whether or not the command went through, the table shows the device.
    const bool waited = sleep_(stop, std::chrono::milliseconds(kCommandPauseMs));
    const bool readBack = waited && ReadCurrentValues(link, stop);
    if (!sent || !readBack) {
        Tell(stop, "Parameter Reset Failed", "参数恢复失败", kConnectionErrorEn, kConnectionErrorZh);
        return;
    }
    lastSucceeded_.store(true);
    Tell(stop, "Parameter Reset Successful", "参数恢复成功", "Parameters have been restored.", "参数已恢复。");
}

void ParamTransfer::DoRead(modbus_base& link, platform::StopToken stop) {
    lastSucceeded_.store(ReadCurrentValues(link, stop));
    if (!lastSucceeded_.load() && tableFilled_.load()) {
        Tell(stop, "Read Incomplete", "读取不完整", "Some parameters could not be read; their rows are left empty.",
             "部分参数读取失败，相应行显示为空。");
    }
}

void ParamTransfer::DoReboot(modbus_base& link, platform::StopToken stop) {
    if (!Confirm(stop, Request::Reboot)) return;
    lastSucceeded_.store(SendCommand(link, stop, kCommandReboot));
    MarkAllStale();
}

}  // namespace params
