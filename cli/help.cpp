// The help texts of the program and of each command.

#include "cli/options.h"

namespace cli {

namespace {

constexpr const char* kCommonEn =
    "Common options:\n"
    "  --json             one JSON object per line instead of text\n"
    "  --jobs N           serve at most N devices at once (default 4)\n"
    "  --adapter NAME     the network adapter to search on (default: the first one)\n"
    "  --timeout SECONDS  time limit per device (default 120)\n"
    "  --devices-from FILE  the devices of FILE too, one a line ('-': standard input)\n"
    "  --language en|zh   English (default) or Chinese\n"
    "  --help             this help\n"
    "Devices are given by IP address (a.b.c.d) or MAC (aa:bb:cc:dd:ee:ff); a list\n"
    "may also hold lines of find --json, reached without a search;\n"
    "--all --type PREFIX selects every found device whose type begins with PREFIX.\n"
    "Exit status: 0 every device succeeded, 1 any failed, 2 bad input (nothing sent).\n";

constexpr const char* kCommonZh =
    "通用选项：\n"
    "  --json             每行输出一个JSON对象\n"
    "  --jobs N           最多同时处理N台设备（默认4）\n"
    "  --adapter NAME     搜索所用的网卡（默认第一个）\n"
    "  --timeout SECONDS  每台设备的时间限制（默认120）\n"
    "  --devices-from FILE  另从文件读取设备，每行一个（'-'：标准输入）\n"
    "  --language en|zh   英文（默认）或中文\n"
    "  --help             显示帮助\n"
    "设备以IP地址或MAC指定；--all --type 前缀 选择类型以该前缀开头的已找到设备。\n"
    "退出状态：0 全部成功，1 有设备失败，2 输入错误（未发送任何内容）。\n";

struct HelpText {
    Command command;
    const char* en;
    const char* zh;
};

constexpr HelpText kHelp[] = {
    {Command::kFind,
     "rigset-cli find [OPTIONS]\n  Searches the adapter and lists MAC, IP, gateway, mask, type, firmware and name.\n",
     "rigset-cli find [选项]\n  在网卡上搜索设备并列出MAC、IP、网关、掩码、类型、固件版本和站名。\n"},
    {Command::kSetAddress,
     "rigset-cli set-address [--gateway G] [--mask M] [--yes] IP DEVICE\n"
     "  Applies new network settings to one device (gateway and mask default to the device's).\n",
     "rigset-cli set-address [--gateway G] [--mask M] [--yes] IP 设备\n  将网络参数应用到一台设备。\n"},
    {Command::kResetNetwork,
     "rigset-cli reset-network [--yes] DEVICE...\n  Restores the network settings to factory defaults.\n",
     "rigset-cli reset-network [--yes] 设备...\n  将网络参数恢复出厂设置。\n"},
    {Command::kBlink, "rigset-cli blink on|off DEVICE...\n  on: sends one LED blink request; off: sends nothing.\n",
     "rigset-cli blink on|off 设备...\n  on：发送一次LED闪烁请求；off：不发送。\n"},
    {Command::kParamsShow, "rigset-cli params show DEVICE...\n  Reads and prints the whole parameter table.\n",
     "rigset-cli params show 设备...\n  读取并显示整个参数表。\n"},
    {Command::kParamsExport,
     "rigset-cli params export --out DIR DEVICE...\n  Writes one parameter file per device into DIR, named MAC.TYPE.\n",
     "rigset-cli params export --out 目录 设备...\n  每台设备在目录中写入一个参数文件（MAC.类型）。\n"},
    {Command::kParamsImport,
     "rigset-cli params import [--save] [--yes] FILE DEVICE...\n  Imports the file and uploads it (with --save: Upload "
     "& Save).\n",
     "rigset-cli params import [--save] [--yes] 文件 设备...\n  导入参数文件并上传（--save：上传并保存）。\n"},
    {Command::kParamsDiff,
     "rigset-cli params diff FILE DEVICE...\n  Compares each device's parameters with the file: one line per parameter "
     "that\n  differs (PN, name, the file's value, the device's); status 0 when every device\n  matches, 1 when any "
     "differs or fails.\n",
     "rigset-cli params diff 文件 设备...\n  将设备参数与文件比较：每个不同的参数一行（PN、名称、文件值、设备值）；\n  "
     "全部一致时状态为0，有不同或失败时为1。\n"},
    {Command::kReboot, "rigset-cli reboot [--yes] DEVICE...\n  Restarts the devices.\n",
     "rigset-cli reboot [--yes] 设备...\n  重启设备。\n"},
    {Command::kFactoryReset,
     "rigset-cli factory-reset [--yes] DEVICE...\n  Restores the parameters to factory defaults.\n",
     "rigset-cli factory-reset [--yes] 设备...\n  将参数恢复为出厂默认值。\n"},
    {Command::kFirmwareUpload,
     "rigset-cli firmware upload [--yes] FILE DEVICE...\n  Uploads the firmware file over TFTP.\n",
     "rigset-cli firmware upload [--yes] 文件 设备...\n  通过TFTP上传固件。\n"},
    {Command::kFirmwareLog,
     "rigset-cli firmware log [FILE] DEVICE...\n  Fetches the device log into FILE (one device) or to standard "
     "output.\n",
     "rigset-cli firmware log [文件] 设备...\n  获取设备日志到文件（一台设备）或标准输出。\n"},
};

}  // namespace

std::string GlobalHelp(Language l) {
    std::string text = Pick(l, "Usage: rigset-cli COMMAND [OPTIONS] [ARGUMENT] DEVICE...\n\nCommands:\n",
                            "用法：rigset-cli 命令 [选项] [参数] 设备...\n\n命令：\n");
    for (const HelpText& h : kHelp) {
        const std::string line = Pick(l, h.en, h.zh);
        text += "  " + line.substr(0, line.find('\n')) + "\n";
    }
    return text + "\n" + Pick(l, kCommonEn, kCommonZh);
}

std::string CommandHelp(Command command, Language l) {
    for (const HelpText& h : kHelp) {
        if (h.command == command) return std::string(Pick(l, h.en, h.zh)) + "\n" + Pick(l, kCommonEn, kCommonZh);
    }
    return GlobalHelp(l);
}

}  // namespace cli
