#include "cli/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>

#include "cli/cli_texts.h"
#include "device/tftp/firmware_transfer.h"
#include "params/page/param_file.h"
#include "platform/regular_file.h"

namespace cli {

namespace {

// The largest parameter table: every holding register a parameter.
constexpr std::size_t kMaxParamRows = 512;

struct CommandForm {
    const char* name;
    const char* sub;  // nullptr: no subcommand
    Command command;
    std::set<std::string> options;  // the options beyond the common ones
};

const std::vector<CommandForm>& Forms() {
    static const std::vector<CommandForm> forms = {
        {"find", nullptr, Command::kFind, {}},
        {"set-address", nullptr, Command::kSetAddress, {"--yes", "--gateway", "--mask"}},
        {"reset-network", nullptr, Command::kResetNetwork, {"--yes", "--all", "--type"}},
        {"blink", nullptr, Command::kBlink, {"--all", "--type"}},
        {"params", "show", Command::kParamsShow, {"--yes", "--all", "--type"}},
        {"params", "export", Command::kParamsExport, {"--yes", "--all", "--type", "--out"}},
        {"params", "import", Command::kParamsImport, {"--yes", "--all", "--type", "--save"}},
        {"params", "diff", Command::kParamsDiff, {"--all", "--type"}},
        {"reboot", nullptr, Command::kReboot, {"--yes", "--all", "--type"}},
        {"factory-reset", nullptr, Command::kFactoryReset, {"--yes", "--all", "--type"}},
        {"firmware", "upload", Command::kFirmwareUpload, {"--yes", "--all", "--type"}},
        {"firmware", "log", Command::kFirmwareLog, {"--yes", "--all", "--type"}},
    };
    return forms;
}

// The options every command takes; those with a value are marked.
const std::map<std::string, bool>& AllOptions() {
    static const std::map<std::string, bool> options = {
        {"--help", false},   {"-h", false},       {"--json", false},    {"--yes", false},
        {"-y", false},       {"--all", false},    {"--save", false},    {"--jobs", true},
        {"--adapter", true}, {"--type", true},    {"--language", true}, {"--timeout", true},
        {"--out", true},     {"--gateway", true}, {"--mask", true},     {"--devices-from", true},
    };
    return options;
}

bool IsCommon(const std::string& option) {
    static const std::set<std::string> common = {"--help",    "-h",         "--json",   "--jobs",
                                                 "--adapter", "--language", "--timeout"};
    return common.count(option) != 0;
}

// Every command that serves devices takes a list of them.
bool TakesDeviceList(Command command) { return command != Command::kFind; }

std::optional<int> ParseInt(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// A file the command reads: a regular file, opened without waiting.
bool CheckReadableFile(const std::string& path, Language l, std::string& error, std::string* bytes, std::size_t limit) {
    if (path.empty()) {
        error = Pick(l, "missing FILE", "缺少文件参数");
        return false;
    }
    const int fd = platform::OpenRegularFileForReading(path);
    if (fd < 0) {
        error = NotRegularFileText(path, l);
        return false;
    }
    ::close(fd);
    if (bytes != nullptr) {
        const auto read = platform::ReadRegularFile(path, limit);
        if (!read) {
            error = NotRegularFileText(path, l);
            return false;
        }
        *bytes = *read;
    }
    return true;
}

// Whether the bytes make a parameter file for some table of up to
// kMaxParamRows rows.
bool IsParamFile(const std::string& bytes) {
    for (std::size_t rows = 1; rows <= kMaxParamRows && rows * 8 + 4 <= bytes.size(); ++rows) {
        if (params::DecodeParamFile(bytes, rows)) return true;
    }
    return false;
}

// A place the command will write a file to: nothing there, or a regular file.
bool CheckWritablePlace(const std::string& path, Language l, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return true;
    if (S_ISREG(st.st_mode)) return true;
    error = NotRegularFileText(path, l);
    return false;
}

}  // namespace

bool Options::Writes() const {
    switch (command) {
        case Command::kSetAddress:
        case Command::kResetNetwork:
        case Command::kParamsImport:
        case Command::kReboot:
        case Command::kFactoryReset:
        case Command::kFirmwareUpload:
            return true;
        default:
            return false;
    }
}

bool Options::NeedsSearch() const {
    if (all) return true;
    // A known device came with what a search would find.
    if (std::any_of(devices.begin(), devices.end(), [](const DeviceId& d) { return d.by_mac && !d.known; })) {
        return true;
    }
    if (command == Command::kFirmwareUpload || command == Command::kFirmwareLog || command == Command::kFind) {
        return false;
    }
    return std::any_of(devices.begin(), devices.end(), [](const DeviceId& d) { return !d.known; });
}

std::optional<platform::MacAddress> ParseMacText(const std::string& text) {
    if (text.size() != 17) return std::nullopt;
    const char separator = text[2];
    if (separator != ':' && separator != '-') return std::nullopt;
    platform::MacAddress mac{};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t at = i * 3;
        if (i > 0 && text[at - 1] != separator) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
        if (error != std::errc{} || end != text.data() + at + 2) return std::nullopt;
        mac[i] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

std::optional<platform::MacAddress> ParseReportedMac(const std::string& text) {
    if (text.size() == 17) {
        std::string normal = text;
        for (std::size_t i = 2; i < normal.size(); i += 3) normal[i] = ':';
        return ParseMacText(normal);
    }
    if (text.size() == 12) {
        std::string spaced;
        for (std::size_t i = 0; i < 12; i += 2) spaced += (i > 0 ? ":" : "") + text.substr(i, 2);
        return ParseMacText(spaced);
    }
    return std::nullopt;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options o;
    // The language first, so that every refusal is in it.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--language" && args[i + 1] == "zh") o.language = Language::Chinese;
    }
    for (const std::string& a : args) {
        if (a == "--language=zh") o.language = Language::Chinese;
    }
    const Language l = o.language;
    result.language = l;
    auto fail = [&](std::string message) {
        result.options.reset();
        result.error = std::move(message);
        return result;
    };

    // Global options before the command: only --help and --language.
    std::size_t i = 0;
    while (i < args.size() && !args[i].empty() && args[i][0] == '-') {
        if (args[i] == "--help" || args[i] == "-h") {
            result.global_help = true;
            result.options = o;
            return result;
        }
        if (args[i] == "--language" && i + 1 < args.size()) {
            i += 2;
        } else if (args[i].rfind("--language=", 0) == 0) {
            i += 1;
        } else {
            return fail(UnknownOptionText(args[i], l));
        }
    }
    if (i >= args.size()) {
        result.global_help = true;
        result.options = o;
        return result;
    }
    const std::string& name = args[i++];
    const CommandForm* form = nullptr;
    for (const CommandForm& s : Forms()) {
        if (name != s.name) continue;
        if (s.sub == nullptr) {
            form = &s;
            break;
        }
        // A help request in place of the subcommand is the command's help.
        if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) {
            o.command = s.command;
            o.help = true;
            result.options = o;
            return result;
        }
        if (i < args.size() && args[i] == s.sub) {
            form = &s;
            break;
        }
    }
    if (form == nullptr) {
        const bool known =
            std::any_of(Forms().begin(), Forms().end(), [&](const CommandForm& s) { return name == s.name; });
        if (known) return fail(UnknownSubcommandText(name, i < args.size() ? args[i] : std::string(), l));
        return fail(UnknownCommandText(name, l));
    }
    if (form->sub != nullptr) ++i;
    o.command = form->command;

    std::vector<std::string> positional;
    bool options_end = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        std::string option = a;
        std::optional<std::string> value;
        if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
            option = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        const auto known = AllOptions().find(option);
        const bool allowed = known != AllOptions().end() &&
                             (IsCommon(option) || form->options.count(option == "-y" ? "--yes" : option) != 0 ||
                              (option == "--devices-from" && TakesDeviceList(form->command)));
        if (!allowed) return fail(UnknownOptionText(a, l));
        if (known->second && !value) {
            if (i + 1 >= args.size()) return fail(MissingValueText(option, l));
            value = args[++i];
        } else if (!known->second && value) {
            return fail(UnknownOptionText(a, l));
        }
        if (option == "--help" || option == "-h") {
            o.help = true;
        } else if (option == "--json") {
            o.json = true;
        } else if (option == "--yes" || option == "-y") {
            o.yes = true;
        } else if (option == "--all") {
            o.all = true;
        } else if (option == "--save") {
            o.save = true;
        } else if (option == "--jobs") {
            const auto jobs = ParseInt(*value, 1, 64);
            if (!jobs) return fail(BadValueText(option, *value, l));
            o.jobs = *jobs;
        } else if (option == "--timeout") {
            const auto seconds = ParseInt(*value, 1, 86400);
            if (!seconds) return fail(BadValueText(option, *value, l));
            o.time_limit = std::chrono::seconds(*seconds);
        } else if (option == "--language") {
            if (*value != "en" && *value != "zh") return fail(BadValueText(option, *value, l));
        } else if (option == "--adapter") {
            if (value->empty()) return fail(BadValueText(option, *value, l));
            o.adapter = *value;
        } else if (option == "--type") {
            if (value->empty()) return fail(BadValueText(option, *value, l));
            o.type_prefix = *value;
        } else if (option == "--devices-from") {
            if (value->empty()) return fail(BadValueText(option, *value, l));
            o.devices_from = *value;
        } else if (option == "--out") {
            o.out_dir = *value;
        } else if (option == "--gateway" || option == "--mask") {
            if (!platform::ParseIpv4(*value)) return fail(MalformedAddressText(*value, l));
            (option == "--gateway" ? o.new_gateway : o.new_mask) = *value;
        }
    }
    if (o.help) {
        result.options = o;
        return result;
    }

    // The command's own argument comes first.
    std::size_t first_device = 0;
    auto take_argument = [&](const char* what) -> std::optional<std::string> {
        if (positional.empty()) return std::nullopt;
        (void)what;
        first_device = 1;
        return positional[0];
    };
    switch (o.command) {
        case Command::kSetAddress: {
            const auto ip = take_argument("IP");
            if (!ip) return fail(MissingArgumentText("IP", l));
            if (!platform::ParseIpv4(*ip)) return fail(MalformedAddressText(*ip, l));
            o.new_ip = *ip;
            break;
        }
        case Command::kBlink: {
            const auto state = take_argument("on|off");
            if (!state || (*state != "on" && *state != "off")) return fail(MissingArgumentText("on|off", l));
            o.blink_on = *state == "on";
            break;
        }
        case Command::kParamsImport:
        case Command::kParamsDiff:
        case Command::kFirmwareUpload: {
            const auto file = take_argument("FILE");
            if (!file) return fail(MissingArgumentText("FILE", l));
            o.file = *file;
            break;
        }
        case Command::kFirmwareLog:
            // A FILE is any first argument that names no device.
            if (!positional.empty() && !platform::ParseIpv4(positional[0]) && !ParseMacText(positional[0])) {
                o.file = positional[0];
                first_device = 1;
            }
            break;
        default:
            break;
    }
    for (std::size_t p = first_device; p < positional.size(); ++p) {
        DeviceId id;
        id.text = positional[p];
        if (const auto ip = platform::ParseIpv4(id.text)) {
            id.ip = *ip;
        } else if (const auto mac = ParseMacText(id.text)) {
            id.by_mac = true;
            id.mac = *mac;
        } else {
            return fail(MalformedDeviceText(id.text, l));
        }
        o.devices.push_back(id);
    }

    if (o.command == Command::kFind) {
        if (!o.devices.empty()) return fail(UnexpectedArgumentText(o.devices.front().text, l));
    } else {
        if (o.all && o.type_prefix.empty()) return fail(Pick(l, "--all needs --type PREFIX", "--all 需要 --type 前缀"));
        if (!o.all && !o.type_prefix.empty()) return fail(Pick(l, "--type needs --all", "--type 需要 --all"));
        if (!o.all && o.devices.empty() && o.devices_from.empty()) return fail(MissingArgumentText("DEVICE", l));
    }
    if (o.command == Command::kSetAddress && o.devices.size() + (o.devices_from.empty() ? 0 : 1) != 1) {
        return fail(Pick(l, "set-address takes exactly one device", "set-address 只能指定一个设备"));
    }

    // The files.
    std::string error;
    switch (o.command) {
        case Command::kParamsExport: {
            if (o.out_dir.empty()) return fail(MissingValueText("--out", l));
            std::error_code ec;
            if (!std::filesystem::is_directory(o.out_dir, ec)) return fail(NotFolderText(o.out_dir, l));
            break;
        }
        case Command::kParamsImport:
        case Command::kParamsDiff: {
            std::string bytes;
            if (!CheckReadableFile(o.file, l, error, &bytes, kMaxParamRows * 8 + 4)) return fail(error);
            if (!IsParamFile(bytes)) return fail(NotParamFileText(o.file, l));
            break;
        }
        case Command::kFirmwareUpload: {
            if (!CheckReadableFile(o.file, l, error, nullptr, 0)) return fail(error);
            if (!device::tftp::RemoteFileName(std::filesystem::path(o.file).filename().string())) {
                return fail(BadFirmwareNameText(o.file, l));
            }
            break;
        }
        case Command::kFirmwareLog:
            if (!o.file.empty()) {
                if (!CheckWritablePlace(o.file, l, error)) return fail(error);
                if (o.all || o.devices.size() != 1 || !o.devices_from.empty()) {
                    return fail(Pick(l, "a log FILE takes exactly one device", "日志文件只能对应一个设备"));
                }
            }
            break;
        default:
            break;
    }
    result.options = o;
    return result;
}

}  // namespace cli
