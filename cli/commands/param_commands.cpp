// The parameter page's work from the command line: the table read as the
// page reads it (through ParamTransfer on a TerminalSheet), shown, exported
// to the page's file, or imported from one and uploaded; and the page's
// Reboot and Factory Reset.

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "catalogue/param_catalogue.h"
#include "cli/cli_texts.h"
#include "cli/commands/command_context.h"
#include "cli/commands/confirm.h"
#include "cli/commands/device_family.h"
#include "cli/commands/param_diff.h"
#include "cli/commands/param_file_type.h"
#include "cli/commands/terminal_sheet.h"
#include "cli/output/output.h"
#include "cli/output/terminal_text.h"
#include "device/link/modbus_base.h"
#include "params/transfer/param_file.h"
#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "params/param_table_model.h"
#include "platform/regular_file.h"

namespace cli {

namespace {

using Request = params::ParamTransfer::Request;

// The file name of an export: the MAC with '-' between its bytes, then the
// page's extension for the type (none where the page offers every file).
std::string ExportName(const std::string& mac, const std::string& device_type) {
    std::string name;
    if (const auto parsed = ParseReportedMac(mac)) {
        name = platform::FormatMac(*parsed, '-');
    } else {
        for (const char ch : mac) name += (ch == ':' || ch == '/') ? '-' : ch;
    }
    if (const std::string suffix = params::ParamFileSuffix(device_type); !suffix.empty()) name += "." + suffix;
    return name;
}

class ParamSession {
public:
    // `command`: what the session does (the run's command, or the reboot
    // that follows a firmware upload).
    ParamSession(const CommandContext& c, const Target& target, std::optional<std::size_t> file_rows,
                 platform::StopToken stop, Command command)
        : c_(c),
          target_(target),
          file_rows_(file_rows),
          stop_(stop),
          command_(command),
          l_(c.options.language),
          transfer_(model_, sheet_) {}

    DeviceOutcome Run() {
        // Made reachable first. A stale line, which would write nothing or
        // show another device's values under its name, and a shared address
        // were refused when the run looked its devices up in what answered.
        if (std::string refusal = ConfirmDevice(c_, target_, slot_, stop_); !refusal.empty()) return Fail(refusal);
        const ssdp::DeviceSlot& slot = slot_;
        type_ = std::string(ssdp::FieldText(slot.device_type));
        const FamilyLink family = FamilyLinkOf(type_, ssdp::FieldText(slot.firmware_version));
        if (family.table_type == 0) return Fail(NoTypeText(l_));
        table_type_ = family.table_type;
        // A file made for another family of devices goes to none of them:
        // refused before anything is sent.
        const bool reads_file = command_ == Command::kParamsImport || command_ == Command::kParamsDiff;
        if (reads_file && file_rows_) {
            if (std::string refusal = FileTypeMismatch(*file_rows_, table_type_, type_, l_); !refusal.empty())
                return {false, refusal, {}};
        }
        // The file a device is compared with, read as an import reads it.
        if (command_ == Command::kParamsDiff) {
            const auto bytes = platform::ReadRegularFile(c_.options.file, ParamTableRows(table_type_) * 8 + 4);
            if (bytes) file_entries_ = ParamFileEntriesFor(*bytes, table_type_);
            if (!file_entries_) return Fail(WrongTableText(c_.options.file, type_, table_type_, l_));
        }

        // A time limit aborts the link; an interrupt does too, except while
        // an upload runs: that one ends whole, so that it can be told what
        // was written.
        link_.SetAddressTexts(std::string(ssdp::FieldText(slot.mac)), platform::FormatIpv4(target_.ip));
        link_.SetResponseTimeout(c_.options.reply_timeout);
        platform::StopCallback abort(stop_, [this] {
            if (!(uploading_.load() && Interrupted())) {
                serve_stop_.request_stop();
                link_.Abort();
            }
        });
        // The connection and its probe, as a window connects.
        std::array<std::uint16_t, 1> probe{};
        if (link_.Connect(family.port) != 1) {
            return Fail(stop_.stop_requested() ? InterruptedText(l_) : ConnectionErrorText());
        }
        if (link_.ReadInputRegisters(0, 1, probe) != 1) return RequestFailed(errno, 0, 1);

        model_.SetLanguage(l_);
        model_.SetModelMode(1);
        model_.SetTableType(table_type_);
        transfer_.SetLanguage(l_);
        if (c_.env.param_sleeper) transfer_.SetSleeper(c_.env.param_sleeper);
        // The window's full read of the parameter blocks, then the table.
        for (const params::RegisterBlock& block : params::ParamRegisterBlocks(table_type_)) {
            if (link_.ReadRegisters(block.start, block.count, modbus_base::HoldingEntry(block.start)) != block.count) {
                return RequestFailed(errno, block.start, block.count);
            }
        }
        transfer_.FillTable(link_, stop_);
        if (!transfer_.TableFilled()) {
            return Fail(stop_.stop_requested() ? InterruptedText(l_) : sheet_.LastMessage());
        }

        switch (command_) {
            case Command::kParamsShow:
                return Show();
            case Command::kParamsExport:
                return Export();
            case Command::kParamsImport:
                return Import();
            case Command::kParamsDiff:
                return Diff();
            case Command::kReboot:
                return Serve(Request::Reboot);
            case Command::kFactoryReset:
                return Serve(Request::FactoryReset);
            default:
                return Fail("internal: not a parameter command");
        }
    }

private:
    DeviceOutcome Fail(const std::string& reason) {
        link_.Disconnect();
        return {false, reason, {}};
    }
    bool Interrupted() const { return c_.env.interrupt.stop_requested(); }

    // The window's text of a failed connection or command, then why the
    // link's last call failed: the device's exception code, or the system's
    // reason (refused, timed out, unreachable, too many open files ...).
    std::string ConnectionErrorText() const {
        const int error = link_.LastError();
        std::string reason;
        if (const int code = modbus_base::ExceptionCode(error); code != 0) {
            reason = Pick(l_, "exception code ", "异常码 ") + std::to_string(code);
        } else if (error != 0) {
            reason = modbus_base::ErrorText(error);
        }
        return WithReasonText(params::ParamTransfer::ConnectionErrorText(l_), reason, l_);
    }

    // Why the request for `count` registers from `start` failed (`error`,
    // its errno): the device refused it, did not answer in time, or the
    // connection dropped.
    DeviceOutcome RequestFailed(int error, int start, int count) {
        if (stop_.stop_requested()) return Fail(InterruptedText(l_));
        const std::string registers = std::to_string(start) + "–" + std::to_string(start + count - 1);
        if (const int code = modbus_base::ExceptionCode(error); code != 0) {
            return Fail(RefusedRequestText(code, registers, l_));
        }
        if (error == ETIMEDOUT) return Fail(NoReplyText(c_.options.reply_timeout.count(), registers, l_));
        return Fail(DroppedConnectionText(registers, modbus_base::ErrorText(error), l_));
    }

    DeviceOutcome Show() {
        std::vector<std::vector<std::string>> table;
        std::string json;
        for (const params::ShownRow& row : sheet_.Rows()) {
            if (c_.options.json) {
                json += JsonObject({{"device", target_.label},
                                    {"pn", row[PN]},
                                    {"name", row[Name]},
                                    {"value", row[CurrentValue]},
                                    {"unit", row[Unit]}}) +
                        "\n";
            } else {
                table.push_back({row[PN], row[Name], row[CurrentValue], row[Unit]});
            }
        }
        link_.Disconnect();
        if (c_.options.json) return {true, {}, json};
        return {true, {}, "== " + TerminalText(target_.label) + " ==\n" + TableText(table)};
    }

    DeviceOutcome Export() {
        // A file holds only values that were read.
        if (sheet_.AnyRowUnread()) {
            return Fail(Pick(l_, "Some parameters have not been read; read them before exporting.",
                             "部分参数未读取，请先读取再导出。"));
        }
        link_.Disconnect();
        const params::ParamFileWords words = params::ExportWords(model_, sheet_.Column(CurrentValue));
        const std::string bytes = params::EncodeParamFile(words.numbers, words.values);
        const std::filesystem::path path =
            std::filesystem::path(c_.options.out_dir) / ExportName(std::string(ssdp::FieldText(slot_.mac)), type_);
        if (stop_.stop_requested()) return {false, InterruptedText(l_), {}};
        platform::ReplacingFileWriter file(path);
        if (!(file.Open() && file.Write(bytes) && file.Commit())) return {false, CannotWriteFileText(l_), {}};
        return {true, path.string(), {}};
    }

    DeviceOutcome Diff() {
        // Only values that were read are compared.
        if (sheet_.AnyRowUnread()) {
            return Fail(Pick(l_, "Some parameters have not been read.", "部分参数未读取。"));
        }
        link_.Disconnect();
        const ParamComparison compared = CompareWithFile(model_, table_type_, sheet_.Rows(), *file_entries_, l_);
        if (!compared.error.empty()) return {false, compared.error, {}};
        DeviceOutcome outcome;
        outcome.ok = compared.differences.empty();
        outcome.differs = !outcome.ok;
        if (outcome.differs) outcome.reason = DifferCountText(compared.differences.size(), l_);
        if (c_.options.json) {
            outcome.json = DifferenceJson(compared.differences);
        } else {
            outcome.output = DifferenceLines(target_.label, compared.differences);
        }
        return outcome;
    }

    DeviceOutcome Import() {
        const std::size_t rows = sheet_.Rows().size();
        std::optional<std::vector<params::ParamFileEntry>> entries;
        if (const auto bytes = platform::ReadRegularFile(c_.options.file, rows * 8 + 4)) {
            entries = params::DecodeParamFile(*bytes, rows);
        }
        if (!entries) return Fail(Pick(l_, "File error.", "文件出错"));
        const params::ImportResult imported =
            params::ImportTexts(model_, table_type_, *entries, sheet_.Column(CurrentValue));
        if (imported.refusedRow >= 0) return Fail(params::OutOfRangeText(imported.refusedPn, l_));
        for (std::size_t i = 0; i < imported.texts.size(); ++i) {
            if (imported.texts[i]) sheet_.SetText(i, SetValue, *imported.texts[i]);
        }
        const params::SetValueCheck check =
            params::CheckSetValues(model_, table_type_, sheet_.Column(SetValue), sheet_.Column(CurrentValue));
        if (check.error != params::SetValueError::None) {
            return Fail(params::SetValueErrorMessage(check, l_).text);
        }
        const Request request = c_.options.save ? Request::UploadAndSave : Request::Upload;
        transfer_.PrepareUpload(request, check.values);
        return Serve(request);
    }

    DeviceOutcome Serve(Request request) {
        // Marked first: a stop from now on lets the request end whole.
        uploading_.store(true);
        if (stop_.stop_requested()) return Fail(WrittenBeforeStopText(false, l_));
        transfer_.Raise(request);
        transfer_.Serve(request, link_, serve_stop_.get_token());
        uploading_.store(false);
        const bool ok = transfer_.LastServeSucceeded();
        std::string reason = ok ? std::string() : sheet_.LastMessage();
        if (!ok && reason.empty()) reason = ConnectionErrorText();
        const bool upload = request == Request::Upload || request == Request::UploadAndSave;
        // How far an upload that a stop cut off (or that failed after an
        // interrupt) got: the blocks that were written whole. The interrupt
        // reaches this device's stop a moment after the run's: either counts.
        std::string progress;
        if (upload && !ok && (stop_.stop_requested() || Interrupted())) {
            const int written = transfer_.BlocksWritten();
            if (written > 0) {
                progress =
                    BlocksWrittenText(written, static_cast<int>(params::ParamRegisterBlocks(table_type_).size()), l_);
            }
        }
        if (Interrupted() && upload) {
            const std::string what =
                ok ? WrittenBeforeStopText(true, l_)
                   : (progress.empty() ? WrittenBeforeStopText(false, l_) : InterruptedAfterText(progress, l_));
            reason = what + (reason.empty() ? "" : ": " + reason);
        }
        link_.Disconnect();
        return {ok, reason, {}, progress};
    }

    const CommandContext& c_;
    const Target& target_;
    ssdp::DeviceSlot slot_;                 // what the device answered
    std::optional<std::size_t> file_rows_;  // of the file an import reads
    platform::StopToken stop_;
    const Command command_;
    const Language l_;
    std::string type_;
    int table_type_ = 0;
    modbus_base link_;
    ParamTableModel model_;
    TerminalSheet sheet_;
    params::ParamTransfer transfer_;
    std::optional<std::vector<params::ParamFileEntry>> file_entries_;  // params diff
    platform::StopSource serve_stop_;
    std::atomic<bool> uploading_{false};
};

}  // namespace

DeviceTask ParamsTask(const CommandContext& c) {
    // The rows of an import's file, read once for every device.
    std::optional<std::size_t> file_rows;
    if (c.options.command == Command::kParamsImport || c.options.command == Command::kParamsDiff) {
        if (const auto bytes = platform::ReadRegularFile(c.options.file, kMaxParamFileRows * 8 + 4)) {
            file_rows = ParamFileRows(*bytes);
        }
    }
    return [&c, file_rows](std::size_t index, platform::StopToken stop) -> DeviceOutcome {
        ParamSession session(c, c.targets[index], file_rows, stop, c.options.command);
        return session.Run();
    };
}

DeviceOutcome RebootDevice(const CommandContext& c, const Target& target, platform::StopToken stop) {
    ParamSession session(c, target, std::nullopt, stop, Command::kReboot);
    return session.Run();
}

}  // namespace cli
