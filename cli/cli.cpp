#include "cli/cli.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "discovery/main_texts.h"
#include "cli/cli_texts.h"
#include "cli/command_line.h"
#include "cli/commands/command_context.h"
#include "cli/commands/firmware_rollout.h"
#include "cli/output/live_report.h"
#include "cli/output/output.h"
#include "cli/output/terminal_text.h"
#include "cli/run/device_list.h"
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
        case Command::kFirmwareUpload: {
            std::string question =
                Pick(l, "Do you want to upload the firmware file to the device?", "是否将固件文件上传到设备？");
            // A rollout reboots each device after its upload: the page's question too.
            if (o.Reboots()) question += "\n" + params::ParamTransfer::ConfirmQuestion(Request::Reboot, l).text;
            return question;
        }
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

// The devices of --devices-from joined to those of the command line;
// nothing when they are, else the exit status: bad input when the list is
// refused, a failure when an interrupt ended its reading (nothing sent
// either way).
std::optional<int> TakeDeviceList(Options& o, const Environment& env) {
    const Language l = o.language;
    const DeviceListResult list = ReadDeviceList(o.devices_from, env.read_input, l);
    if (env.interrupt.stop_requested()) {
        Say(env, Pick(l, "interrupted while the devices were read, nothing sent", "读取设备时中断，未发送任何内容"));
        return kExitFailed;
    }
    if (!list.Ok()) {
        Say(env, list.error);
        return kExitBadInput;
    }
    std::vector<std::string> notes;
    o.devices = MergeDevices(o.devices, list.devices, notes, l);
    for (const std::string& note : notes) Say(env, note);
    if (o.devices.empty() && !o.all) {
        Say(env, MissingArgumentText("DEVICE", l));
        return kExitBadInput;
    }
    const bool one_device =
        o.command == Command::kSetAddress || (o.command == Command::kFirmwareLog && !o.file.empty());
    if (one_device && o.devices.size() != 1) {
        Say(env, Pick(l, "this command takes exactly one device", "此命令只能指定一个设备"));
        return kExitBadInput;
    }
    return std::nullopt;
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
    Options o = *parsed.options;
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
    if (!o.devices_from.empty()) {
        if (const auto refused = TakeDeviceList(o, env)) return *refused;
    }
    // A command that writes asks first; without a terminal to ask on, and
    // without --yes, it is refused before anything goes out.
    // A list read from standard input leaves nothing to answer on.
    const bool ask = o.Writes() && !o.yes;
    if (ask && (!(env.in_is_terminal && env.read_answer) || o.devices_from == "-")) {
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
    // The process's table holds this run's devices only.
    if (!search) ssdp::ProcessDeviceTable().Clear();
    CommandContext context{o, env, *adapter, ResolveTargets(o, found, search)};
    if (context.targets.empty()) {
        Say(env, NoneSelectedText(l));
        return kExitFailed;
    }
    std::vector<std::string> labels;
    for (const Target& t : context.targets) {
        labels.push_back(t.label);
        // A known device's acknowledgements count as a found one's.
        if (t.slot) ssdp::ProcessDeviceTable().Keep(*t.slot);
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
    std::size_t drawn = 0;  // the length of the progress line on the terminal
    LiveReport report(*env.out, labels, o.json, o.command == Command::kParamsDiff, l);
    report.SetBeforeWrite([&] {
        if (drawn > 0) *env.err << "\r" << std::string(drawn, ' ') << "\r" << std::flush;
        drawn = 0;
    });
    // The log of one device is all that standard output holds: the device's
    // line and the summary go to standard error.
    const bool log_alone =
        o.command == Command::kFirmwareLog && !o.json && o.file.empty() && context.targets.size() == 1;
    if (log_alone) report.SetResultStream(*env.err);
    limits.finished = [&](std::size_t index, const DeviceOutcome& outcome) { report.Device(index, outcome); };
    if (env.err_is_terminal) {
        limits.progress = [&](int done, int total) {
            std::string line = ProgressLine(done, total, Pick(l, "devices", "设备"));
            if (o.command == Command::kFirmwareUpload) {
                const auto [sent, blocks] = progress.Blocks();
                if (blocks > 0) line += "  " + std::to_string(sent * 100 / blocks) + "%";
            }
            *env.err << line << std::flush;
            drawn = line.size();
        };
    }
    RunScheduled(o, context.targets.size(), limits, task);
    // The last progress line stays above the summary.
    if (drawn > 0) *env.err << "\n";
    drawn = 0;
    return report.Finish();
}

}  // namespace cli
