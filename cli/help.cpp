// The help texts of the program and of each command, made from the command
// table, and the version line.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "cli/command_table.h"
#include "cli/command_line.h"

#ifndef RIGSET_VERSION
#error "RIGSET_VERSION names the program's version (set by the build)"
#endif

namespace cli {

namespace {

std::string Str(std::string_view text) { return std::string(text); }

// A text of the table in the language asked for.
std::string Pick(Language l, std::string_view english, std::string_view chinese) {
    return Str(l == Language::English ? english : chinese);
}

// "--yes, -y", "--jobs N".
std::string OptionForm(const OptionSpec& option) {
    std::string form = Str(option.name);
    if (!option.short_name.empty()) form += ", " + Str(option.short_name);
    if (option.TakesValue()) form += " " + Str(option.value);
    return form;
}

// One line per option, the help lines of every option in one column.
std::string OptionLines(const std::vector<const OptionSpec*>& options, Language l) {
    std::size_t width = 0;
    for (const OptionSpec& option : OptionTable()) width = std::max(width, OptionForm(option).size());
    std::string text;
    for (const OptionSpec* option : options) {
        const std::string form = OptionForm(*option);
        text +=
            "  " + form + std::string(width - form.size() + 2, ' ') + Pick(l, option->help_en, option->help_zh) + "\n";
    }
    return text;
}

std::string ArgumentName(Argument argument, Language l) {
    switch (argument) {
        case Argument::kNone:
            return {};
        case Argument::kAddress:
            return "IP";
        case Argument::kOnOff:
            return "on|off";
        case Argument::kFile:
            return Pick(l, "FILE", "文件");
        case Argument::kOptionalFile:
            return Pick(l, "[FILE]", "[文件]");
    }
    return {};
}

// "rigset-cli params export --out DIR [OPTIONS] DEVICE...".
std::string Synopsis(const CommandSpec& entry, Language l) {
    std::string text = "rigset-cli " + Str(entry.word);
    if (!entry.sub.empty()) text += " " + Str(entry.sub);
    for (const std::string_view required : entry.required) {
        if (const OptionSpec* option = FindOption(required)) text += " " + OptionForm(*option);
    }
    text += Pick(l, " [OPTIONS]", " [选项]");
    if (const std::string argument = ArgumentName(entry.argument, l); !argument.empty()) text += " " + argument;
    if (entry.devices == DeviceCount::kOne) text += Pick(l, " DEVICE", " 设备");
    if (entry.devices == DeviceCount::kMany) text += Pick(l, " DEVICE...", " 设备...");
    return text;
}

std::string CommonHelp(Language l) {
    std::vector<const OptionSpec*> common;
    for (const OptionSpec& option : OptionTable()) {
        if (option.common) common.push_back(&option);
    }
    return Pick(l, "Common options:\n", "通用选项：\n") + OptionLines(common, l) +
           Pick(l,
                "Devices are given by IP address (a.b.c.d) or MAC (aa:bb:cc:dd:ee:ff);\n"
                "--all --type PREFIX selects every found device whose type begins with PREFIX;\n"
                "--devices-from FILE adds those of a list, where a line of find --json is a\n"
                "device reached without a search; a device named more than once is served once.\n"
                "Text from devices and files is shown with control characters escaped (\\x1b).\n"
                "Exit status: 0 every device succeeded, 1 any failed or the run was interrupted\n"
                "(SIGINT, SIGTERM), 2 bad input (nothing sent).\n",
                "设备以IP地址或MAC指定；--all --type 前缀 选择类型以该前缀开头的已找到设备；\n"
                "--devices-from 文件 加入列表中的设备，其中 find --json 的一行无需搜索即可连接；\n"
                "多次指定的同一设备只处理一次。\n"
                "来自设备和文件的文本中的控制字符以转义形式显示（\\x1b）。\n"
                "退出状态：0 全部成功，1 有设备失败或运行被中断（SIGINT、SIGTERM），2 输入错误（未发送任何内容）。\n");
}

}  // namespace

std::string GlobalHelp(Language l) {
    std::string text = Pick(l,
                            "Usage: rigset-cli COMMAND [OPTIONS] [ARGUMENT] DEVICE...\n"
                            "       rigset-cli --version\n\nCommands:\n",
                            "用法：rigset-cli 命令 [选项] [参数] 设备...\n"
                            "      rigset-cli --version\n\n命令：\n");
    for (const CommandSpec& entry : CommandTable()) text += "  " + Synopsis(entry, l) + "\n";
    return text +
           Pick(l, "'rigset-cli COMMAND --help' lists the options of a command.\n\n",
                "'rigset-cli 命令 --help' 列出命令的选项。\n\n") +
           CommonHelp(l);
}

std::string CommandHelp(Command command, Language l) {
    const CommandSpec& entry = SpecOf(command);
    std::string text = Synopsis(entry, l) + "\n  " + Pick(l, entry.help_en, entry.help_zh) + "\n";
    std::vector<const OptionSpec*> own;
    for (const std::string_view name : entry.options) {
        if (const OptionSpec* option = FindOption(name)) own.push_back(option);
    }
    if (!own.empty()) text += Pick(l, "Options:\n", "选项：\n") + OptionLines(own, l);
    const std::string_view example = l == Language::English ? entry.example_en : entry.example_zh;
    if (!example.empty()) text += Pick(l, "Example: ", "示例：") + std::string(example);
    return text + "\n" + CommonHelp(l);
}

std::string WordHelp(Command command, Language l) {
    const std::string_view word = SpecOf(command).word;
    std::string text;
    for (const CommandSpec& entry : CommandTable()) {
        if (entry.word != word) continue;
        text += Synopsis(entry, l) + "\n  " + Pick(l, entry.help_en, entry.help_zh) + "\n";
    }
    return text +
           Pick(l, "'rigset-cli " + Str(word) + " SUBCOMMAND --help' lists the options of one.\n\n",
                "'rigset-cli " + Str(word) + " 子命令 --help' 列出其选项。\n\n") +
           CommonHelp(l);
}

std::string VersionText() { return "rigset-cli " RIGSET_VERSION "\n"; }

}  // namespace cli
