#include "cli/cli.h"

#include <algorithm>
#include <ostream>

#include "discovery/main_texts.h"
#include "cli/cli_texts.h"
#include "cli/command_line.h"
#include "cli/commands/command_context.h"
#include "cli/output/output.h"
#include "cli/output/terminal_text.h"
#include "discovery/device_name_codec.h"
#include "params/transfer/param_transfer.h"

namespace cli {

namespace {

// A message on standard error. It may carry a device's or a file's text (a
// station name, a device type, the device's own error text): its control
// characters are escaped.
void Say(const Environment& env, const std::string& text) { *env.err << "rigset-cli: " << TerminalText(text) << "\n"; }

// The question the window asks before the command writes.
std::string QuestionOf(const Options& o) {
    const Language l = o.language;
    using Request = params::ParamTransfer::Request;
    switch (o.command) {
        case Command::kSetAddress:
            return main_texts::ApplyConfirmText(l);
        case Command::kResetNetwork:
            return main_texts::RestoreConfirmText(l);
        case Command::kParamsImport:
            return params::ParamTransfer::ConfirmQuestion(o.save ? Request::UploadAndSave : Request::Upload, l).text;
        case Command::kReboot:
            return params::ParamTransfer::ConfirmQuestion(Request::Reboot, l).text;
        case Command::kFactoryReset:
            return params::ParamTransfer::ConfirmQuestion(Request::FactoryReset, l).text;
        case Command::kFirmwareUpload:
            return Pick(l, "Do you want to upload the firmware file to the device?", "是否将固件文件上传到设备？");
        default:
            return {};
    }
}

bool IsYes(std::string answer) {
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
    std::transform(answer.begin(), answer.end(), answer.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return answer == "y" || answer == "yes" || answer == "是";
}

// The station name as the main window's list shows it: decoded when the
// codec can, otherwise as received.
std::string StationName(const std::string& encoded) {
    static const DeviceNameCodec codec;
    const DeviceNameResult decoded = codec.Decode(encoded);
    return decoded.success && !decoded.text.empty() ? decoded.text : encoded;
}

// The search, with the adapter it goes out on said first on standard error:
// a search on the wrong adapter is easy to see. False with a message said
// when it failed or was interrupted.
bool Search(const Options& o, const Environment& env, const Adapter& adapter, std::vector<ssdp::DeviceSlot>& found) {
    const std::string name = AdapterText(adapter.record.friendly_name, adapter.local);
    Say(env, SearchingOnText(name, o.language));
    std::string error;
    const bool searched = SearchDevices(adapter, env, env.interrupt, found, o.language, error);
    if (env.interrupt.stop_requested()) {
        Say(env, InterruptedSearchText(o.language));
        return false;
    }
    if (!searched) {
        Say(env, error);
        return false;
    }
    if (found.empty()) Say(env, NothingAnsweredOnText(name, o.language));
    return true;
}

int RunFind(const Options& o, const Environment& env, const Adapter& adapter) {
    std::vector<ssdp::DeviceSlot> found;
    if (!Search(o, env, adapter, found)) return kExitFailed;
    std::vector<std::vector<std::string>> rows;
    for (int c = 1; c < 8 && !o.json; ++c) {
        if (rows.empty()) rows.emplace_back();
        rows.front().push_back(main_texts::DeviceColumn(o.language, c));
    }
    for (const ssdp::DeviceSlot& slot : found) {
        const std::vector<std::string> cells = {std::string(ssdp::FieldText(slot.mac)),
                                                std::string(ssdp::FieldText(slot.ip)),
                                                std::string(ssdp::FieldText(slot.gateway)),
                                                std::string(ssdp::FieldText(slot.mask)),
                                                std::string(ssdp::FieldText(slot.device_type)),
                                                std::string(ssdp::FieldText(slot.firmware_version)),
                                                StationName(std::string(ssdp::FieldText(slot.station_name)))};
        if (o.json) {
            static const char* const keys[] = {"mac", "ip", "gateway", "mask", "type", "firmware", "name"};
            std::vector<std::pair<std::string, std::string>> fields;
            for (std::size_t i = 0; i < cells.size(); ++i) fields.emplace_back(keys[i], cells[i]);
            *env.out << JsonObject(fields) << "\n";
        } else {
            rows.push_back(cells);
        }
    }
    if (!o.json) *env.out << TableText(rows);
    env.out->flush();
    return kExitOk;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, const Environment& env) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.options) {
        Say(env, parsed.error);
        *env.err << Pick(parsed.language, "Try 'rigset-cli --help'.", "用 'rigset-cli --help' 查看用法。") << "\n";
        return kExitBadInput;
    }
    const Options& o = *parsed.options;
    const Language l = o.language;
    if (parsed.global_help) {
        *env.out << GlobalHelp(l);
        return kExitOk;
    }
    if (o.help) {
        *env.out << CommandHelp(o.command, l);
        return kExitOk;
    }
    if (o.version) {
        *env.out << VersionText();
        return kExitOk;
    }
    // A command that writes asks first; without a terminal to ask on, and
    // without --yes, it is refused before anything goes out.
    const bool ask = o.Writes() && !o.yes;
    if (ask && !(env.in_is_terminal && env.read_answer)) {
        Say(env, NeedsYesText(l));
        return kExitBadInput;
    }

    std::string error;
    bool bad_input = false;
    const auto adapter = ChooseAdapter(o.adapter, l, error, bad_input);
    if (!adapter) {
        Say(env, error);
        return bad_input ? kExitBadInput : kExitFailed;
    }

    // The search and the run stop on an interrupt.
    if (o.command == Command::kFind) return RunFind(o, env, *adapter);

    std::vector<ssdp::DeviceSlot> found;
    const bool search = o.NeedsSearch();
    if (search && !Search(o, env, *adapter, found)) return kExitFailed;
    CommandContext context{o, env, *adapter, ResolveTargets(o, found, search)};
    if (context.targets.empty()) {
        Say(env, NoneSelectedText(l));
        return kExitFailed;
    }
    std::vector<std::string> labels;
    for (const Target& t : context.targets) {
        labels.push_back(t.label);
        if (t.also_named.empty()) continue;
        std::vector<std::string> names{t.label};
        names.insert(names.end(), t.also_named.begin(), t.also_named.end());
        Say(env, SameDeviceText(names, l));
    }

    if (ask) {
        *env.err << QuestionOf(o) << "\n";
        for (const Target& t : context.targets) {
            if (t.failure.empty()) *env.err << "  " << TerminalText(t.label) << "\n";
        }
        *env.err << "[y/N] " << std::flush;
        const auto answer = env.read_answer();
        if (!answer || !IsYes(*answer)) {
            Say(env, RefusedByUserText(l));
            return kExitFailed;
        }
    }

    DeviceTask serve;
    FirmwareProgress progress(context.targets.size());
    switch (o.command) {
        case Command::kSetAddress:
        case Command::kResetNetwork:
        case Command::kBlink:
            serve = NetworkTask(context);
            break;
        case Command::kFirmwareUpload:
        case Command::kFirmwareLog:
            context.progress = &progress;
            serve = FirmwareTask(context);
            break;
        default:
            serve = ParamsTask(context);
            break;
    }
    const DeviceTask task = [&](std::size_t index, platform::StopToken stop) -> DeviceOutcome {
        const Target& t = context.targets[index];
        if (!t.failure.empty()) return {false, t.failure, {}};
        return serve(index, stop);
    };

    RunLimits limits;
    limits.jobs = o.jobs;
    limits.time_limit = o.time_limit;
    limits.interrupt = env.interrupt;
    limits.language = l;
    bool drew = false;
    if (env.err_is_terminal) {
        limits.progress = [&](int done, int total) {
            std::string line = ProgressLine(done, total, Pick(l, "devices", "设备"));
            if (o.command == Command::kFirmwareUpload) {
                const auto [sent, blocks] = progress.Blocks();
                if (blocks > 0) line += "  " + std::to_string(sent * 100 / blocks) + "%";
            }
            *env.err << line << std::flush;
            drew = true;
        };
    }
    const std::vector<DeviceOutcome> outcomes = RunDevices(context.targets.size(), limits, task);
    if (drew) *env.err << "\n";
    for (const DeviceOutcome& outcome : outcomes) *env.out << outcome.output;
    env.out->flush();
    // The log of one device is all that standard output holds: the device's
    // line and the summary go to standard error.
    const bool log_alone =
        o.command == Command::kFirmwareLog && !o.json && o.file.empty() && context.targets.size() == 1;
    return PrintReport(log_alone ? *env.err : *env.out, labels, outcomes, o.json, l);
}

}  // namespace cli
