// The firmware page's transfers from the command line: the upload of a
// firmware file and the read of the device log, each as the page runs it
// (device::tftp::RunTransfer), with the page's texts for what fails.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "cli/cli_texts.h"
#include "cli/commands/command_context.h"
#include "cli/commands/confirm.h"
#include "cli/commands/firmware_rollout.h"
#include "cli/output/terminal_text.h"
#include "discovery/adapter_table.h"
#include "device/tftp/firmware_transfer.h"
#include "device/tftp/transfer_texts.h"
#include "platform/regular_file.h"

namespace cli {

namespace {

// The lines a transfer writes for the page's log box, kept; the block
// counts of an upload feed the progress.
class CollectedReport : public device::tftp::TransferReport {
public:
    explicit CollectedReport(FirmwareProgress* progress, std::size_t index) : progress_(progress), index_(index) {}
    void ClearBox() override { lines_.clear(); }
    void Box(std::string_view text) override {
        // The line just before the write request goes out.
        if (text.substr(0, kRequestLine.size()) == kRequestLine) request_sent_ = true;
        if (BlockLine(text)) return;
        lines_ += text;
    }
    void Console(std::string_view /*text*/) override {}

    // "Send the k/n block": the progress of an upload, not kept.
    bool BlockLine(std::string_view text) {
        constexpr std::string_view kPrefix = "Send the ";
        if (text.substr(0, kPrefix.size()) != kPrefix) return false;
        text.remove_prefix(kPrefix.size());
        std::uint64_t sent = 0;
        std::uint64_t total = 0;
        const char* end = text.data() + text.size();
        const auto first = std::from_chars(text.data(), end, sent);
        if (first.ec != std::errc{} || first.ptr == end || *first.ptr != '/') return false;
        const auto second = std::from_chars(first.ptr + 1, end, total);
        if (second.ec != std::errc{}) return false;
        if (progress_ != nullptr) progress_->Set(index_, sent, total);
        blocks_sent_ = sent;
        blocks_total_ = total;
        return true;
    }

    // Whether the write request has gone out (from then on the device may
    // hold part of the file), and the blocks sent so far of how many.
    bool RequestSent() const { return request_sent_; }
    std::uint64_t BlocksSent() const { return blocks_sent_; }
    std::uint64_t BlocksTotal() const { return blocks_total_; }

    // The reason of a failure: the page's line that the file changed when
    // it is there, else the last line written.
    std::string Reason(Language l) const {
        std::string changed = device::tftp::texts::FileChanged(l);
        if (lines_.find(changed) != std::string::npos) return changed;
        std::string last;
        std::size_t start = 0;
        while (start < lines_.size()) {
            std::size_t end = lines_.find('\n', start);
            if (end == std::string::npos) end = lines_.size();
            std::string line = lines_.substr(start, end - start);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            while (!line.empty() && (line.front() == '*' || line.front() == ' ')) line.erase(0, 1);
            while (!line.empty() && (line.back() == '*' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) last = line;
            start = end + 1;
        }
        return last;
    }

private:
    static constexpr std::string_view kRequestLine = "file format octet)";

    FirmwareProgress* progress_;
    std::size_t index_;
    std::string lines_;
    bool request_sent_ = false;
    std::uint64_t blocks_sent_ = 0;
    std::uint64_t blocks_total_ = 0;
};

// How far an upload that was stopped got; empty when nothing reached the
// device.
std::string UploadProgress(const CollectedReport& report, const std::string& file, Language l) {
    if (!report.RequestSent()) return {};
    std::uint64_t total = report.BlocksTotal();
    if (total == 0) {
        const std::uint64_t bytes = platform::RegularFileSize(file).value_or(0);
        total = (bytes + device::tftp::kBlockSize - 1) / device::tftp::kBlockSize;
    }
    return PartialUploadText(report.BlocksSent(), total, l);
}

}  // namespace

namespace {

// The transfer alone: the upload or the log read of one device.
DeviceTask TransferTask(const CommandContext& c) {
    return [&c](std::size_t index, platform::StopToken stop) -> DeviceOutcome {
        const Target& target = c.targets[index];
        const Language l = c.options.language;
        const bool upload = c.options.command == Command::kFirmwareUpload;
        ssdp::DeviceSlot answered;
        if (std::string failure = ConfirmDevice(c, target, answered, stop); !failure.empty())
            return {false, failure, {}};
        device::tftp::TransferSetup setup;
        setup.kind = upload ? device::tftp::TransferKind::kUpload : device::tftp::TransferKind::kLog;
        std::memcpy(setup.device_ipv4.data(), &target.ip, 4);
        setup.adapter = c.adapter.run->adapters.Record(c.adapter.index);
        setup.language_index = l;
        if (upload) setup.firmware_path = c.options.file;
        setup.state_dir = c.env.state_dir;
        setup.server_port = c.env.tftp_port;
        setup.timings = c.env.tftp_timings;
        CollectedReport report(c.progress, index);

        // The device log of every read lands in the same file of the state
        // folder, as the page's does: one read at a time, the run's turn,
        // waited for within the device's time limit.
        std::optional<TurnHeld> log_turn;
        if (!upload) {
            if (!c.adapter.run->log_turn.Take(stop)) return {false, InterruptedText(l), {}};
            log_turn.emplace(c.adapter.run->log_turn);
        }
        const device::tftp::TransferOutcome outcome = device::tftp::RunTransfer(setup, report, stop);
        if (outcome.result == device::tftp::Result::kStopped || stop.stop_requested()) {
            // An upload says how far it got; a log read changed nothing.
            const std::string progress = upload ? UploadProgress(report, c.options.file, l) : std::string();
            return {false, progress.empty() ? InterruptedText(l) : InterruptedAfterText(progress, l), {}, progress};
        }
        if (outcome.result != device::tftp::Result::kDone) return {false, report.Reason(l), {}};
        if (upload) return {true, {}, {}};

        const auto bytes = platform::ReadRegularFile(outcome.log_file, device::tftp::kMaxLogBytes);
        if (!bytes) return {false, device::tftp::texts::OpenFileFailedText(l), {}};
        if (c.options.file.empty()) {
            // With --json the log is a field of the device's object.
            if (c.options.json) {
                DeviceOutcome outcome(true, {}, {});
                outcome.json_fields.emplace_back("log", *bytes);
                return outcome;
            }
            // Several logs on standard output: each under its device's name.
            if (c.targets.size() > 1) return {true, {}, "== " + TerminalText(target.label) + " ==\n" + *bytes + "\n"};
            // One log: standard output holds its bytes and nothing else.
            return {true, {}, *bytes};
        }
        platform::ReplacingFileWriter file(c.options.file);
        if (!(file.Open() && file.Write(*bytes) && file.Commit())) return {false, CannotWriteFileText(l), {}};
        return {true, c.options.file, {}};
    };
}

}  // namespace

DeviceTask FirmwareTask(const CommandContext& c) {
    // An upload that reboots the device goes on from there.
    if (c.options.command == Command::kFirmwareUpload && c.options.Reboots()) return RolloutTask(c, TransferTask(c));
    return TransferTask(c);
}

}  // namespace cli
