#include "cli/command_table.h"

#include <algorithm>
#include <charconv>

#include "cli/cli_texts.h"
#include "cli/input_checks.h"
#include "platform/udp_socket.h"

namespace cli {

namespace {

std::optional<int> ParseInt(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// A version as devices announce it: numbers with a dot between them ("2.0.0").
bool IsVersionText(const std::string& text) {
    if (text.empty() || text.size() > 64 || text.front() == '.' || text.back() == '.') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' ? text[i - 1] == '.' : (c < '0' || c > '9')) return false;
    }
    return true;
}

}  // namespace

// Each entry names only the fields it sets; the others keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

const std::vector<OptionSpec>& OptionTable() {
    // Common options first, in the order the help lists them.
    static const std::vector<OptionSpec> options = {
        {.name = "--json",
         .help_en = "one JSON object per line instead of text",
         .help_zh = "每行输出一个JSON对象",
         .take = [](Options& o, const std::string&, Language) -> Refusal {
             o.json = true;
             return std::nullopt;
         },
         .common = true},
        {.name = "--jobs",
         .value = "N",
         .help_en = "serve at most N devices at once (default 4)",
         .help_zh = "最多同时处理N台设备（默认4）",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             const auto jobs = ParseInt(value, 1, kMaxJobs);
             if (!jobs) return BadValueText("--jobs", value, l);
             o.jobs = *jobs;
             return std::nullopt;
         },
         .common = true},
        {.name = "--adapter",
         .value = "NAME",
         .help_en = "the network adapter to search on (default: the first one; standard error names it before a "
                    "search)",
         .help_zh = "搜索所用的网卡（默认第一个；搜索前在标准错误输出中给出）",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             if (value.empty()) return BadValueText("--adapter", value, l);
             o.adapter = value;
             return std::nullopt;
         },
         .common = true},
        {.name = "--timeout",
         .value = "SECONDS",
         .help_en = "time limit per device (default 120)",
         .help_zh = "每台设备的时间限制（默认120）",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             const auto seconds = ParseInt(value, 1, 86400);
             if (!seconds) return BadValueText("--timeout", value, l);
             o.time_limit = std::chrono::seconds(*seconds);
             return std::nullopt;
         },
         .common = true},
        {.name = "--reply-timeout",
         .value = "MS",
         .help_en = "how long one request to the device may take (default 500)",
         .help_zh = "对设备的单个请求的最长等待时间（默认500毫秒）",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             const auto ms = ParseInt(value, 1, 600000);
             if (!ms) return BadValueText("--reply-timeout", value, l);
             o.reply_timeout = std::chrono::milliseconds(*ms);
             return std::nullopt;
         }},
        // The language of the messages is read before anything else
        // (ParseCommandLine), so that every refusal is in it.
        {.name = "--language",
         .value = "en|zh",
         .help_en = "English (default) or Chinese",
         .help_zh = "英文（默认）或中文",
         .take = [](Options&, const std::string& value, Language l) -> Refusal {
             if (value != "en" && value != "zh") return BadValueText("--language", value, l);
             return std::nullopt;
         },
         .common = true,
         .before_command = true},
        {.name = "--help",
         .short_name = "-h",
         .help_en = "this help",
         .help_zh = "显示帮助",
         .take = [](Options& o, const std::string&, Language) -> Refusal {
             o.help = true;
             return std::nullopt;
         },
         .common = true,
         .before_command = true},
        {.name = "--version",
         .short_name = "-V",
         .help_en = "the program's name and version",
         .help_zh = "显示程序名称和版本",
         .take = [](Options& o, const std::string&, Language) -> Refusal {
             o.version = true;
             return std::nullopt;
         },
         .common = true,
         .before_command = true},

        // The options of some commands.
        {.name = "--yes",
         .short_name = "-y",
         .help_en = "answer yes to the question asked before a command changes devices",
         .help_zh = "对修改设备前的确认问题回答“是”",
         .take = [](Options& o, const std::string&, Language) -> Refusal {
             o.yes = true;
             return std::nullopt;
         }},
        {.name = "--all",
         .help_en = "also every found device whose type begins with the --type PREFIX",
         .help_zh = "另加类型以 --type 前缀开头的所有已找到设备",
         .take = [](Options& o, const std::string&, Language) -> Refusal {
             o.all = true;
             return std::nullopt;
         }},
        {.name = "--type",
         .value = "PREFIX",
         .help_en = "the type prefix of --all",
         .help_zh = "--all 所用的类型前缀",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             if (value.empty()) return BadValueText("--type", value, l);
             o.type_prefix = value;
             return std::nullopt;
         }},
        {.name = "--save",
         .help_en = "save the parameters on the device after the upload (Upload & Save)",
         .help_zh = "上传后在设备上保存参数（上传并保存）",
         .take = [](Options& o, const std::string&, Language) -> Refusal {
             o.save = true;
             return std::nullopt;
         }},
        {.name = "--out",
         .value = "DIR",
         .help_en = "the folder the parameter files are written to",
         .help_zh = "写入参数文件的目录",
         .take = [](Options& o, const std::string& value, Language) -> Refusal {
             o.out_dir = value;
             return std::nullopt;
         }},
        {.name = "--gateway",
         .value = "G",
         .help_en = "the new gateway (default: the device's)",
         .help_zh = "新网关（默认：设备当前的）",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             if (!platform::ParseIpv4(value)) return MalformedAddressText(value, l);
             o.new_gateway = value;
             return std::nullopt;
         }},
        {.name = "--devices-from",
         .value = "FILE",
         .help_en = "also the devices of FILE, one a line: an address, a MAC or a line of find --json ('-': "
                    "standard input)",
         .help_zh = "另加文件中的设备，每行一个：地址、MAC或 find --json 的一行（'-'：标准输入）",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             if (value.empty()) return BadValueText("--devices-from", value, l);
             o.devices_from = value;
             return std::nullopt;
         }},
        {.name = "--reboot",
         .help_en = "reboot each device after its upload (the parameter page's Reboot)",
         .help_zh = "上传后重启每台设备（参数页的重启）",
         .take = [](Options& o, const std::string&, Language) -> Refusal {
             o.reboot = true;
             return std::nullopt;
         }},
        {.name = "--expect-version",
         .value = "VERSION",
         .help_en = "reboot each device after its upload and ask it for its version until it announces VERSION "
                    "(within --timeout after the reboot); OK only for a device that came back with it",
         .help_zh = "上传后重启每台设备，并反复查询其版本，直到其报告VERSION（重启后 --timeout 内）；"
                    "只有以该版本恢复的设备才算成功",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             if (!IsVersionText(value)) return BadValueText("--expect-version", value, l);
             o.expect_version = value;
             return std::nullopt;
         }},
        {.name = "--first",
         .value = "N",
         .help_en = "serve the first N devices first; the rest start only when all of them succeeded",
         .help_zh = "先处理前N台设备；全部成功后才开始其余设备",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             const auto first = ParseInt(value, 1, 1000000);
             if (!first) return BadValueText("--first", value, l);
             o.first = *first;
             return std::nullopt;
         }},
        {.name = "--max-failed",
         .value = "K",
         .help_en = "start no further device once K devices have failed",
         .help_zh = "失败设备达到K台后不再开始其余设备",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             const auto failed = ParseInt(value, 1, 1000000);
             if (!failed) return BadValueText("--max-failed", value, l);
             o.max_failed = *failed;
             return std::nullopt;
         }},
        {.name = "--mask",
         .value = "M",
         .help_en = "the new mask (default: the device's)",
         .help_zh = "新掩码（默认：设备当前的）",
         .take = [](Options& o, const std::string& value, Language l) -> Refusal {
             if (!platform::ParseIpv4(value)) return MalformedAddressText(value, l);
             o.new_mask = value;
             return std::nullopt;
         }},
    };
    return options;
}

const std::vector<CommandSpec>& CommandTable() {
    // In the order the help lists them.
    static const std::vector<CommandSpec> commands = {
        {.command = Command::kFind,
         .word = "find",
         .devices = DeviceCount::kNone,
         .help_en = "Searches the adapter and lists MAC, IP, gateway, mask, type, firmware and name.",
         .help_zh = "在网卡上搜索设备并列出MAC、IP、网关、掩码、类型、固件版本和站名。"},
        {.command = Command::kSetAddress,
         .word = "set-address",
         .argument = Argument::kAddress,
         .devices = DeviceCount::kOne,
         .options = {"--yes", "--gateway", "--mask", "--devices-from"},
         .help_en = "Applies new network settings to one device (gateway and mask default to the device's).",
         .help_zh = "将网络参数应用到一台设备。"},
        {.command = Command::kResetNetwork,
         .word = "reset-network",
         .options = {"--yes", "--all", "--type", "--devices-from"},
         .help_en = "Restores the network settings to factory defaults.",
         .help_zh = "将网络参数恢复出厂设置。"},
        {.command = Command::kBlink,
         .word = "blink",
         .argument = Argument::kOnOff,
         .options = {"--all", "--type", "--devices-from"},
         .help_en = "on: sends one LED blink request; off: sends nothing.",
         .help_zh = "on：发送一次LED闪烁请求；off：不发送。"},
        {.command = Command::kParamsShow,
         .word = "params",
         .sub = "show",
         .options = {"--yes", "--all", "--type", "--devices-from", "--reply-timeout"},
         .help_en = "Reads and prints the whole parameter table.",
         .help_zh = "读取并显示整个参数表。"},
        {.command = Command::kParamsExport,
         .word = "params",
         .sub = "export",
         .options = {"--yes", "--all", "--type", "--out", "--devices-from", "--reply-timeout"},
         .required = {"--out"},
         .help_en = "Writes one parameter file per device into DIR, named MAC.TYPE.",
         .help_zh = "每台设备在目录中写入一个参数文件（MAC.类型）。",
         .check = CheckParamsExport},
        {.command = Command::kParamsImport,
         .word = "params",
         .sub = "import",
         .argument = Argument::kFile,
         .options = {"--yes", "--all", "--type", "--save", "--devices-from", "--reply-timeout"},
         .help_en = "Imports the file and uploads it (with --save: Upload & Save).",
         .help_zh = "导入参数文件并上传（--save：上传并保存）。",
         .check = CheckParamsImport},
        {.command = Command::kParamsDiff,
         .word = "params",
         .sub = "diff",
         .argument = Argument::kFile,
         .options = {"--all", "--type", "--devices-from", "--reply-timeout"},
         .help_en = "Compares each device's parameters with the file (checked as import checks it): one line per "
                    "parameter that differs, with its PN, name, the file's value and the device's; status 0 when "
                    "every device matches, 1 when any differs or fails.",
         .help_zh = "将设备参数与文件比较（按导入的方式检查文件）：每个不同的参数一行（PN、名称、文件值、设备值）；"
                    "全部一致时状态为0，有不同或失败时为1。",
         .check = CheckParamsImport},
        {.command = Command::kReboot,
         .word = "reboot",
         .options = {"--yes", "--all", "--type", "--devices-from", "--reply-timeout"},
         .help_en = "Restarts the devices.",
         .help_zh = "重启设备。"},
        {.command = Command::kFactoryReset,
         .word = "factory-reset",
         .options = {"--yes", "--all", "--type", "--devices-from", "--reply-timeout"},
         .help_en = "Restores the parameters to factory defaults.",
         .help_zh = "将参数恢复为出厂默认值。"},
        {.command = Command::kFirmwareUpload,
         .word = "firmware",
         .sub = "upload",
         .argument = Argument::kFile,
         .options = {"--yes", "--all", "--type", "--devices-from", "--reboot", "--expect-version", "--first",
                     "--max-failed", "--reply-timeout"},
         .help_en = "Uploads the firmware file over TFTP (an empty file is refused); with --reboot or "
                    "--expect-version reboots each device after its upload, and with --expect-version waits until "
                    "it announces that version (\"1.3.0 → 2.0.0 OK\"). --first and --max-failed stage a rollout.",
         .help_zh = "通过TFTP上传固件（拒绝空文件）；使用 --reboot 或 --expect-version 时每台设备上传后重启，"
                    "使用 --expect-version 时等待其报告该版本（“1.3.0 → 2.0.0 OK”）。--first 和 --max-failed "
                    "用于分批升级。",
         .check = CheckFirmwareUpload,
         .example_en = "a rollout: the first two devices, then the rest once both came back with 2.0.0:\n"
                       "  rigset-cli firmware upload --yes --expect-version 2.0.0 --first 2 fw.rbl \\\n"
                       "      192.0.2.2 192.0.2.3 192.0.2.4 192.0.2.5\n"
                       "  192.0.2.3  1.0.3 → 2.0.0 OK\n"
                       "  192.0.2.2  1.0.3 → 2.0.0 OK\n"
                       "  192.0.2.4  1.0.3 → 2.0.0 OK\n"
                       "  192.0.2.5  came back with 1.0.3, not 2.0.0: FAILED\n"
                       "  4 device(s): 3 OK, 1 failed\n",
         .example_zh = "分批升级：先升级前两台设备，两台都以2.0.0恢复后再升级其余设备：\n"
                       "  rigset-cli firmware upload --yes --expect-version 2.0.0 --first 2 fw.rbl \\\n"
                       "      192.0.2.2 192.0.2.3 192.0.2.4 192.0.2.5\n"
                       "  192.0.2.3  1.0.3 → 2.0.0 OK\n"
                       "  192.0.2.2  1.0.3 → 2.0.0 OK\n"
                       "  192.0.2.4  1.0.3 → 2.0.0 OK\n"
                       "  192.0.2.5  重启后版本为 1.0.3，而不是 2.0.0: FAILED\n"
                       "  4 台设备：3 成功，1 失败\n"},
        {.command = Command::kFirmwareLog,
         .word = "firmware",
         .sub = "log",
         .argument = Argument::kOptionalFile,
         .options = {"--yes", "--all", "--type", "--devices-from"},
         .help_en = "Fetches the device log into FILE (one device) or to standard output (one device: the log "
                    "alone; its line and the summary on standard error).",
         .help_zh = "获取设备日志到文件（一台设备）或标准输出（一台设备时只输出日志，其结果行和汇总在标准错误输出）。",
         .check = CheckFirmwareLog},
    };
    return commands;
}

#pragma GCC diagnostic pop

const OptionSpec* FindOption(std::string_view name) {
    if (name.empty()) return nullptr;
    for (const OptionSpec& option : OptionTable()) {
        if (name == option.name || name == option.short_name) return &option;
    }
    return nullptr;
}

const CommandSpec& SpecOf(Command command) {
    const auto& commands = CommandTable();
    const auto found =
        std::find_if(commands.begin(), commands.end(), [&](const CommandSpec& s) { return s.command == command; });
    return found != commands.end() ? *found : commands.front();
}

bool Takes(const CommandSpec& entry, const OptionSpec& option) {
    return option.common || std::find(entry.options.begin(), entry.options.end(), option.name) != entry.options.end();
}

}  // namespace cli
