#pragma once

// The command-line program's own texts, in the language asked for. Failures
// that the windows also report use the windows' texts (main_texts.h, the
// parameter and firmware pages' texts); these are the ones only a command
// line has.

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/main_texts.h"
#include "platform/language.h"
#include "platform/udp_socket.h"

namespace cli {

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

inline std::string UnknownOptionText(const std::string& option, Language l) {
    return Pick(l, "unknown option ", "未知选项 ") + Quoted(option);
}
inline std::string UnknownCommandText(const std::string& command, Language l) {
    return Pick(l, "unknown command ", "未知命令 ") + Quoted(command);
}
inline std::string UnknownSubcommandText(const std::string& command, const std::string& sub, Language l) {
    return Pick(l, "unknown or missing subcommand of ", "未知或缺少子命令：") + command + " " + Quoted(sub);
}
inline std::string MissingValueText(const std::string& option, Language l) {
    return Pick(l, "missing value of ", "缺少选项的值：") + option;
}
inline std::string BadValueText(const std::string& option, const std::string& value, Language l) {
    return Pick(l, "bad value of ", "选项值非法：") + option + " " + Quoted(value);
}
inline std::string MissingArgumentText(const std::string& what, Language l) {
    return Pick(l, "missing ", "缺少参数 ") + what;
}
inline std::string UnexpectedArgumentText(const std::string& what, Language l) {
    return Pick(l, "unexpected argument ", "多余的参数 ") + Quoted(what);
}
inline std::string MalformedAddressText(const std::string& what, Language l) {
    return Pick(l, "malformed IPv4 address ", "IPv4地址格式错误 ") + Quoted(what);
}
inline std::string MalformedDeviceText(const std::string& what, Language l) {
    return Pick(l, "not a device IP address or MAC: ", "不是设备的IP地址或MAC：") + Quoted(what);
}
inline std::string NotRegularFileText(const std::string& path, Language l) {
    return Pick(l, "not a regular file that can be read: ", "不是可读取的普通文件：") + Quoted(path);
}
inline std::string NotParamFileText(const std::string& path, Language l) {
    return Pick(l, "not a parameter file: ", "不是参数文件：") + Quoted(path);
}
inline std::string NotWritableFolderText(const std::string& path, const std::string& reason, Language l) {
    return Pick(l, "not a folder that can be written: ", "不是可写入的文件夹：") + Quoted(path) + " (" + reason + ")";
}
inline std::string EmptyFirmwareText(const std::string& path, Language l) {
    return Pick(l, "the firmware file is empty: ", "固件文件为空：") + Quoted(path);
}
inline std::string BadFirmwareNameText(const std::string& path, Language l) {
    return Pick(l, "Invalid file name! ", "文件名称出错！") + Quoted(path);
}
inline std::string UnknownAdapterText(const std::string& name, Language l) {
    return Pick(l, "no such adapter: ", "没有此网卡：") + Quoted(name);
}
// An adapter and the address a search goes out from: "rig0 (192.0.2.1)".
inline std::string AdapterText(const std::string& name, platform::Ipv4 address) {
    return name + " (" + platform::FormatIpv4(address) + ")";
}
inline std::string SearchingOnText(const std::string& adapter, Language l) {
    return Pick(l, "searching on ", "搜索所用网卡：") + adapter;
}
// The adapter chosen (named, or the first one as the main window chooses)
// has no IPv4 address; `others` are those that have one.
inline std::string AdapterWithoutAddressText(const std::string& name, bool named,
                                             const std::vector<std::string>& others, Language l) {
    std::string text = named
                           ? Pick(l, "the adapter ", "网卡 ") + name + Pick(l, " has no IPv4 address", " 没有IPv4地址")
                           : Pick(l, "the first adapter, ", "第一个网卡 ") + name +
                                 Pick(l, ", has no IPv4 address (the main window searches on it by default)",
                                      " 没有IPv4地址（主窗口默认在该网卡上搜索）");
    if (others.empty()) return text + Pick(l, "; no adapter has one", "；没有带IPv4地址的网卡");
    text += Pick(l, "; give --adapter with one of: ", "；请用 --adapter 指定以下之一：");
    for (std::size_t i = 0; i < others.size(); ++i) text += (i == 0 ? "" : ", ") + others[i];
    return text;
}
inline std::string NothingAnsweredOnText(const std::string& adapter, Language l) {
    return Pick(l, "no device answered the search on ", "以下网卡上没有设备响应搜索：") + adapter;
}
inline std::string NoAdapterText(Language l) {
    return Pick(l, "no network adapter with an IPv4 address", "没有带IPv4地址的网卡");
}
inline std::string NotFoundText(Language l) { return Pick(l, "no device answered the search", "没有设备响应搜索"); }
inline std::string NoTypeText(Language l) {
    return Pick(l, "the device's type has no parameter table", "该设备类型没有参数表");
}
inline std::string TimeLimitText(Language l) { return Pick(l, "time limit reached", "超出时间限制"); }
// The listener's receive buffer stayed below what a burst of `burst`
// answers needs (sizes in KiB, as the kernel reports them).
inline std::string CappedReceiveBufferText(int kib, int wanted_kib, int burst, Language l) {
    return Pick(l, "the receive buffer for the answers holds ", "接收应答的缓冲区只有 ") + std::to_string(kib) +
           Pick(l, " KiB, capped by the system (net.core.rmem_max); a burst of ",
                " KiB，受系统上限（net.core.rmem_max）所限；一次突发 ") +
           std::to_string(burst) + Pick(l, " answers needs ", " 个应答需要 ") + std::to_string(wanted_kib) + " KiB";
}
// Answers that the kernel dropped in the last of `rounds` searches.
inline std::string LostAnswersText(long lost, int rounds, Language l) {
    return Pick(l, "answers to the search were lost in each of ", "搜索的应答在全部 ") + std::to_string(rounds) +
           Pick(l, " rounds (", " 轮中都有丢失（最后一轮丢失 ") + std::to_string(lost) +
           Pick(l, " in the last, the receive buffer was full): devices may be missing",
                " 个，接收缓冲区已满）：可能有设备未列出");
}
// A rollout's device whose time limit passed in its upload or in its reboot
// (the wait for its version says "did not answer within ...").
inline std::string UploadTimeLimitText(Language l) {
    return Pick(l, "time limit reached during the upload", "上传时超出时间限制");
}
inline std::string RebootTimeLimitText(Language l) {
    return Pick(l, "time limit reached during the reboot", "重启时超出时间限制");
}
inline std::string InterruptedSearchText(Language l) {
    return Pick(l, "interrupted during the search, nothing sent", "搜索时中断，未发送任何内容");
}
// How far a stopped upload got: the end of "interrupted ..." or "time limit
// reached ...".
inline std::string PartialUploadText(std::uint64_t sent, std::uint64_t total, Language l) {
    return Pick(l, "after ", "已发送 ") + std::to_string(sent) + Pick(l, " of ", "/") + std::to_string(total) +
           Pick(l, " blocks: the device may hold part of the file", " 块：设备上可能留有部分文件");
}
// How far a parameter upload that was cut off got.
inline std::string BlocksWrittenText(int written, int total, Language l) {
    return Pick(l, "after ", "已写入 ") + std::to_string(written) + Pick(l, " of ", "/") + std::to_string(total) +
           Pick(l, " blocks were written", " 块");
}
inline std::string InterruptedAfterText(const std::string& progress, Language l) {
    return Pick(l, "interrupted ", "已中断，") + progress;
}
// A discovery request that went out before a stop.
inline std::string RequestSentText(Language l) {
    return Pick(l, "after the request was sent: the device may have taken it", "请求已发送：设备可能已执行");
}
inline std::string InterruptedAfterRequestText(Language l) {
    return Pick(l, "interrupted ", "已中断，") + RequestSentText(l);
}
inline std::string InterruptedText(Language l) { return Pick(l, "interrupted, nothing done", "已中断，未执行"); }
inline std::string NeedsYesText(Language l) {
    return Pick(l, "this command changes devices: confirm on a terminal or give --yes",
                "此命令会修改设备：请在终端确认或使用 --yes");
}
inline std::string RefusedByUserText(Language l) { return Pick(l, "not confirmed, nothing sent", "未确认，未发送"); }
inline std::string NoneSelectedText(Language l) {
    return Pick(l, "no found device matches --type", "没有找到与 --type 匹配的设备");
}
// The names given for one device, the first one first.
inline std::string SameDeviceText(const std::vector<std::string>& names, Language l) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined + Pick(l, ": the same device, served once as ", "：同一台设备，只处理一次，名为 ") + names.front();
}
// Why one request of a parameter command failed: the device refused it, it
// had no answer in time, or the connection dropped. `registers` names the
// request's registers ("100–199").
inline std::string RefusedRequestText(int code, const std::string& registers, Language l) {
    return Pick(l, "the device refused the request for registers ", "设备拒绝了寄存器 ") + registers +
           Pick(l, " (exception code ", " 的请求（异常码 ") + std::to_string(code) + Pick(l, ")", "）");
}
inline std::string NoReplyText(long long ms, const std::string& registers, Language l) {
    return Pick(l, "no reply within ", "寄存器 ") + (l == Language::English ? std::to_string(ms) : registers) +
           Pick(l, " ms to the request for registers ", " 的请求在 ") +
           (l == Language::English ? registers : std::to_string(ms)) +
           Pick(l, " (--reply-timeout)", " 毫秒内无应答（--reply-timeout）");
}
inline std::string DroppedConnectionText(const std::string& registers, const std::string& reason, Language l) {
    return Pick(l, "the connection dropped during the request for registers ", "请求寄存器 ") + registers +
           Pick(l, " (", " 时连接中断（") + reason + Pick(l, ")", "）");
}

// A text of the window's followed by the reason the system gave, as the
// failed requests name theirs; the text alone when there is none.
inline std::string WithReasonText(const std::string& text, const std::string& reason, Language l) {
    if (reason.empty()) return text;
    return text + Pick(l, " (", "（") + reason + Pick(l, ")", "）");
}

// What answers at a listed device's address is not the device listed.
inline std::string NoAnswerAtText(const std::string& ip, Language l) {
    return Pick(l, "no device answers at ", "地址 ") + ip + Pick(l, ": nothing sent", " 无设备响应：未发送任何内容");
}
inline std::string OtherDeviceAtText(const std::string& ip, const std::string& there, const std::string& listed,
                                     Language l) {
    return Pick(l, "at ", "地址 ") + ip + Pick(l, " answers ", " 响应的是 ") + there +
           Pick(l, ", not ", "，而不是列表中的 ") + listed +
           Pick(l, " as the list says: nothing sent", "：未发送任何内容");
}
// Several devices answer for one address: refused, with the conflict text,
// the address, how many answer there (`at_least`: that many were heard, more
// may be there) and the way out: a write by address names each device by
// its MAC; a command that needs the address itself waits until each device
// has an address of its own.
inline std::string SharedAddressText(const std::string& ip, std::size_t count, bool needs_address, Language l,
                                     bool at_least = false) {
    const std::string n = (at_least ? Pick(l, "at least ", "至少 ") : std::string()) + std::to_string(count);
    return std::string(main_texts::ArpConflictText(l)) + Pick(l, " (", "（") + ip + Pick(l, " answers for ", " 对应 ") +
           n + Pick(l, " devices; nothing sent; ", " 台设备；未发送任何内容；") +
           (needs_address ? Pick(l, "give each device its own address first)", "请先为每台设备设置各自的地址）")
                          : Pick(l, "name each device by its MAC)", "请按MAC指定各设备）"));
}
// set-address kept the device's gateway, and it lies outside the device's
// new network `network` ("10.97.0.0/24").
inline std::string GatewayOutsideText(const std::string& gateway, const std::string& network, Language l) {
    return Pick(l, "the gateway it keeps, ", "保留的网关 ") + gateway + Pick(l, ", lies outside ", " 不在新网段 ") +
           network + Pick(l, "; give another with --gateway", " 内；可用 --gateway 指定其它网关");
}
// More devices are reached at their addresses than the kernel's neighbour
// table keeps at ease: an entry that cannot be made drops the device's
// datagrams ("neighbor table overflow" in the kernel's log).
inline std::string NeighbourTableText(std::size_t devices, int kept, int at_most, Language l) {
    const std::string limits =
        "net.ipv4.neigh.default.gc_thresh2 = " + std::to_string(kept) + ", gc_thresh3 = " + std::to_string(at_most);
    return Pick(l, "this run reaches ", "本次运行按地址访问 ") + std::to_string(devices) +
           Pick(l, " devices at their addresses, more than the kernel's neighbour table keeps (",
                " 台设备，超过内核邻居表的容量（") +
           limits +
           Pick(l,
                "): devices may fail while the kernel logs \"neighbor table overflow\"; raise the limits above the "
                "number of devices (see the guide, large fleets)",
                "）：内核日志出现 \"neighbor table overflow\" "
                "时设备可能失败；请将这些上限调高到设备数量以上（见指南中的大批量设备）");
}
// A device failed while the kernel's neighbour table is full: datagrams to
// a station without an entry are dropped ("neighbor table overflow").
inline std::string NeighbourTableFullText(std::size_t entries, int at_most, Language l) {
    return Pick(l, "the kernel's neighbour table is full (", "内核邻居表已满（") + std::to_string(entries) +
           Pick(l, " entries, net.ipv4.neigh.default.gc_thresh3 = ", " 项，net.ipv4.neigh.default.gc_thresh3 = ") +
           std::to_string(at_most) + Pick(l, "): neighbor table overflow", "）：neighbor table overflow");
}
// The devices at a shared address that the run does not name, each once.
inline std::string AlsoAtAddressText(const std::string& ip, const std::string& macs, Language l) {
    return Pick(l, "also at ", "同在 ") + ip + Pick(l, ": ", " 的设备：") + macs;
}
inline std::string CannotWriteOutputText(const std::string& reason, Language l) {
    return Pick(l, "the results could not be written to standard output: ", "无法将结果写入标准输出：") + reason;
}
inline std::string OutputClosedText(Language l) {
    return Pick(l, "the reader of standard output went away: the run was stopped",
                "标准输出的读取方已关闭：运行已停止");
}
inline std::string CannotWriteFileText(Language l) { return Pick(l, "Failed to create file.", "文件创建失败"); }
inline std::string SummaryText(int total, int ok, int failed, Language l) {
    return std::to_string(total) + Pick(l, " device(s): ", " 台设备：") + std::to_string(ok) +
           Pick(l, " OK, ", " 成功，") + std::to_string(failed) + Pick(l, " failed", " 失败");
}
inline std::string WrittenBeforeStopText(bool written, Language l) {
    return written ? Pick(l, "interrupted after the values were written", "中断：设定值已写入")
                   : Pick(l, "interrupted before anything was written", "中断：未写入任何值");
}

}  // namespace cli
