#include "cli/command_line.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>

#include "cli/cli_texts.h"
#include "cli/command_table.h"

namespace cli {

namespace {

// The language of the messages, read first so that every refusal is in it.
Language LanguageOf(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--language" && args[i + 1] == "zh") return Language::Chinese;
    }
    for (const std::string& a : args) {
        if (a == "--language=zh") return Language::Chinese;
    }
    return Language::English;
}

bool NamesDevice(const std::string& text) { return platform::ParseIpv4(text) || ParseMacText(text); }

// Reads the option at args[i] ("--name", "--name=value", "--name value" or
// its short name) into the options, if `allowed` lets it be there; i is left
// at its last word. `taken` gets its long name.
Refusal ReadOption(const std::vector<std::string>& args, std::size_t& i, Options& o,
                   const std::function<bool(const OptionSpec&)>& allowed, std::set<std::string_view>& taken) {
    const Language l = o.language;
    const std::string& a = args[i];
    std::string name = a;
    std::optional<std::string> value;
    if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
    }
    const OptionSpec* option = FindOption(name);
    if (option == nullptr || !allowed(*option)) return UnknownOptionText(a, l);
    if (option->TakesValue() && !value) {
        if (i + 1 >= args.size()) return MissingValueText(name, l);
        value = args[++i];
    } else if (!option->TakesValue() && value) {
        return UnknownOptionText(a, l);
    }
    taken.insert(option->name);
    return option->take(o, value.value_or(std::string()), l);
}

// The command's own argument, from the first of the words that are not
// options; returns how many of them it took.
Refusal ReadArgument(Argument argument, const std::vector<std::string>& positional, Options& o, std::size_t& taken) {
    const Language l = o.language;
    const std::string* first = positional.empty() ? nullptr : &positional.front();
    taken = 0;
    switch (argument) {
        case Argument::kNone:
            return std::nullopt;
        case Argument::kAddress:
            if (first == nullptr) return MissingArgumentText("IP", l);
            if (!platform::ParseIpv4(*first)) return MalformedAddressText(*first, l);
            o.new_ip = *first;
            break;
        case Argument::kOnOff:
            if (first == nullptr || (*first != "on" && *first != "off")) return MissingArgumentText("on|off", l);
            o.blink_on = *first == "on";
            break;
        case Argument::kFile:
            if (first == nullptr) return MissingArgumentText("FILE", l);
            o.file = *first;
            break;
        case Argument::kOptionalFile:
            if (first == nullptr || NamesDevice(*first)) return std::nullopt;
            o.file = *first;
            break;
    }
    taken = 1;
    return std::nullopt;
}

// The devices: each an IPv4 address or a MAC, as many as the command takes.
Refusal ReadDevices(const CommandSpec& entry, const std::vector<std::string>& words, Options& o) {
    const Language l = o.language;
    for (const std::string& word : words) {
        DeviceId id;
        id.text = word;
        if (const auto ip = platform::ParseIpv4(id.text)) {
            id.ip = *ip;
        } else if (const auto mac = ParseMacText(id.text)) {
            id.by_mac = true;
            id.mac = *mac;
        } else {
            return MalformedDeviceText(id.text, l);
        }
        o.devices.push_back(id);
    }
    if (entry.devices == DeviceCount::kNone) {
        if (!o.devices.empty()) return UnexpectedArgumentText(o.devices.front().text, l);
        return std::nullopt;
    }
    if (o.all && o.type_prefix.empty()) return Pick(l, "--all needs --type PREFIX", "--all 需要 --type 前缀");
    if (!o.all && !o.type_prefix.empty()) return Pick(l, "--type needs --all", "--type 需要 --all");
    // A list (--devices-from) is read and counted before anything is sent.
    const bool listed = !o.devices_from.empty();
    if (!o.all && o.devices.empty() && !listed) return MissingArgumentText("DEVICE", l);
    if (entry.devices == DeviceCount::kOne && (listed ? o.devices.size() > 1 : o.devices.size() != 1)) {
        const std::string word(entry.word);
        return word + Pick(l, " takes exactly one device", " 只能指定一个设备");
    }
    return std::nullopt;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options o;
    o.language = LanguageOf(args);
    const Language l = o.language;
    result.language = l;
    auto fail = [&](std::string message) {
        result.options.reset();
        result.error = std::move(message);
        return result;
    };
    auto answer = [&]() {
        result.options = o;
        return result;
    };
    std::set<std::string_view> taken;

    // Before the command: the options that say how to answer (--help,
    // --version, --language).
    std::size_t i = 0;
    const auto before_command = [](const OptionSpec& option) { return option.before_command; };
    for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
        if (Refusal refused = ReadOption(args, i, o, before_command, taken)) return fail(std::move(*refused));
        if (o.help || o.version) {
            result.global_help = o.help;
            o.help = false;
            return answer();
        }
    }
    if (i >= args.size()) {
        result.global_help = true;
        return answer();
    }

    const std::string& word = args[i++];
    const CommandSpec* entry = nullptr;
    for (const CommandSpec& s : CommandTable()) {
        if (word != s.word) continue;
        if (s.sub.empty()) {
            entry = &s;
            break;
        }
        // A help or version request in place of the subcommand is answered
        // as after it.
        if (i < args.size()) {
            const OptionSpec* option = FindOption(args[i]);
            if (option != nullptr && option->before_command && !option->TakesValue()) {
                o.command = s.command;
                (void)option->take(o, std::string(), l);
                result.word_help = o.help;
                return answer();
            }
        }
        if (i < args.size() && args[i] == s.sub) {
            entry = &s;
            break;
        }
    }
    if (entry == nullptr) {
        const auto& commands = CommandTable();
        const bool known =
            std::any_of(commands.begin(), commands.end(), [&](const CommandSpec& s) { return word == s.word; });
        if (known) return fail(UnknownSubcommandText(word, i < args.size() ? args[i] : std::string(), l));
        return fail(UnknownCommandText(word, l));
    }
    if (!entry->sub.empty()) ++i;
    o.command = entry->command;

    // The options, anywhere after the command; "--" ends them.
    std::vector<std::string> positional;
    bool options_end = false;
    const auto takes = [entry](const OptionSpec& option) { return Takes(*entry, option); };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (Refusal refused = ReadOption(args, i, o, takes, taken)) {
            return fail(std::move(*refused));
        }
    }
    if (o.help || o.version) return answer();

    // The command's own argument comes first, then the devices.
    std::size_t argument_words = 0;
    if (Refusal refused = ReadArgument(entry->argument, positional, o, argument_words))
        return fail(std::move(*refused));
    const std::vector<std::string> devices(positional.begin() + static_cast<std::ptrdiff_t>(argument_words),
                                           positional.end());
    if (Refusal refused = ReadDevices(*entry, devices, o)) return fail(std::move(*refused));
    for (const std::string_view required : entry->required) {
        if (taken.count(required) == 0) return fail(MissingValueText(std::string(required), l));
    }
    if (entry->check != nullptr) {
        if (Refusal refused = entry->check(o, l)) return fail(std::move(*refused));
    }
    return answer();
}

}  // namespace cli
