#include "cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <ostream>

#include "cli/cli_texts.h"
#include "cli/command_line.h"
#include "cli/commands/command_context.h"
#include "cli/commands/find_command.h"
#include "cli/run/question.h"
#include "cli/run/search.h"
#include "cli/run/serve_devices.h"
#include "cli/run/take_device_list.h"
#include "discovery/device_key.h"

namespace cli {

namespace {

// The same device's other names said.
void TakeTargets(CommandContext& context) {
    const Language l = context.options.language;
    for (const Target& t : context.targets) {
        if (t.also_named.empty()) continue;
        std::vector<std::string> names{t.label};
        names.insert(names.end(), t.also_named.begin(), t.also_named.end());
        Say(context.env, SameDeviceText(names, l));
    }
}

// The stations heard at a shared address that the run does not name, each
// once.
void SayStationsHeard(const CommandContext& context, const StationsHeard& stations) {
    std::unordered_set<std::string> named;
    for (const Target& t : context.targets) {
        if (t.slot) named.insert(ssdp::DeviceKey(ssdp::FieldText(t.slot->mac)));
    }
    for (const auto& [ip, heard] : stations.All()) {
        std::string others;
        for (const platform::MacAddress& mac : heard) {
            const std::string text = platform::FormatMac(mac);
            if (named.count(ssdp::DeviceKey(text)) == 0) others += (others.empty() ? "" : ", ") + text;
        }
        if (!others.empty())
            Say(context.env, AlsoAtAddressText(platform::FormatIpv4(ip), others, context.options.language));
    }
}

// One run up to its exit status; `language` is the run's once the command
// line is read.
int RunCommand(const std::vector<std::string>& args, const Environment& env, Language& language) {
    const ParseResult parsed = ParseCommandLine(args);
    language = parsed.language;
    if (!parsed.options) {
        Say(env, parsed.error);
        *env.err << Pick(parsed.language, "Try 'rigset-cli --help'.", "用 'rigset-cli --help' 查看用法。") << "\n";
        return kExitBadInput;
    }
    Options o = *parsed.options;
    const Language l = o.language;
    language = l;
    if (parsed.global_help) {
        *env.out << GlobalHelp(l);
        return kExitOk;
    }
    if (o.help) {
        *env.out << (parsed.word_help ? WordHelp(o.command, l) : CommandHelp(o.command, l));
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
    const bool ask = AsksFirst(o);
    if (ask && !CanAsk(o, env)) {
        Say(env, NeedsYesText(l));
        return kExitBadInput;
    }

    std::string error;
    bool bad_input = false;
    // The run's own tables: its adapters, who answered where.
    RunTables run;
    const auto adapter = ChooseAdapter(o.adapter, run, l, error, bad_input);
    if (!adapter) {
        Say(env, error);
        return bad_input ? kExitBadInput : kExitFailed;
    }

    // The search and the run stop on an interrupt.
    if (o.command == Command::kFind) return RunFind(o, env, *adapter);

    // Who is at which address is learned once for the run, from one search
    // of the group, which every device answers with its address and MAC: a
    // datagram to one address reaches one device only. A read of listed
    // devices asks each line at its address instead (targets.h).
    std::vector<ssdp::DeviceSlot> found;
    bool lost = false;
    std::vector<std::string> notes;
    const bool at_addresses = LearnsAtAddresses(o);
    hostnet::FirewallRuleOutcome firewall = hostnet::FirewallRuleOutcome::kNoFirewall;
    if (at_addresses) {
        // Their answers come in as a search's do.
        firewall = OpenDiscoveryPort(*adapter, env, env.interrupt);
    } else if (!AnnouncedSearch(o, env, *adapter, found, lost)) {
        return kExitFailed;
    }
    CommandContext context{o, env, *adapter, at_addresses ? ListedTargets(o) : ResolveTargets(o, found, &notes)};
    if (at_addresses) context.unheard_cause = JudgeUnheard(*adapter, env, firewall, l).text;
    for (const std::string& note : notes) Say(env, note);
    if (context.targets.empty()) {
        Say(env, NoneSelectedText(l));
        return kExitFailed;
    }
    TakeTargets(context);
    // Each device reached at its address takes an entry of the kernel's
    // neighbour table; a table too small for the run is said before it.
    if (o.ReachesByAddress() && env.neighbour_limits) {
        const std::size_t reached = static_cast<std::size_t>(std::count_if(
            context.targets.begin(), context.targets.end(), [](const Target& t) { return t.failure.empty(); }));
        if (const auto limits = env.neighbour_limits();
            limits && limits->kept > 0 && reached > static_cast<std::size_t>(limits->kept)) {
            Say(env, NeighbourTableText(reached, limits->kept, limits->at_most, l));
        }
    }
    if (ask && !AskBeforeWriting(o, env, context.targets)) {
        Say(env, RefusedByUserText(l));
        return kExitFailed;
    }
    const int served = ServeDevices(context);
    SayStationsHeard(context, run.stations);
    // Devices whose answers were lost were not served.
    return lost && served == kExitOk ? kExitFailed : served;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, const Environment& env) {
    Language l = Language::English;
    int status = RunCommand(args, env, l);
    // An interrupted run failed, whatever point it reached: its lines say
    // what was done.
    if (env.interrupt.stop_requested() && status == kExitOk) status = kExitFailed;
    // Results that did not reach standard output are no success. A reader
    // that went away (a closed pipe) stopped the run as an interrupt does.
    env.out->flush();
    int write_error = env.out_error ? env.out_error() : (env.out->fail() ? EIO : 0);
    if (write_error == EPIPE) {
        Say(env, OutputClosedText(l));
    } else if (write_error != 0) {
        Say(env, CannotWriteOutputText(std::strerror(write_error), l));  // NOLINT(concurrency-mt-unsafe)
    }
    if (write_error != 0 && status == kExitOk) status = kExitFailed;
    return status;
}

}  // namespace cli
