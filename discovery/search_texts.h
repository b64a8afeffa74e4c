#pragma once

// Why a search heard nothing, in words both programs show: a send the system
// refused, an adapter without link or address, a firewall that runs, and
// firewalld refusing or not answering the opening of the discovery port,
// each with the one-time allowance an administrator gives rigset.

#include <string>

#include "platform/language.h"

namespace search_texts {

// The allowances, as the guide gives them.
inline constexpr const char* kFirewalldAllowance =
    "firewall-cmd --permanent --add-service=rigset && firewall-cmd --reload";
inline constexpr const char* kUfwAllowance = "ufw allow rigset";

inline std::string SendRefusedText(const std::string& adapter, const std::string& cause, Language l) {
    return std::string(Pick(l, "The system refused to send the search on ", "系统拒绝在网卡 ")) + adapter +
           Pick(l, " (", " 上发送搜索（") + cause +
           Pick(l,
                "): a firewall refuses what rigset sends. Check its rules for outgoing traffic (firewalld in panic "
                "mode refuses everything: firewall-cmd --panic-off).",
                "）：防火墙拒绝了 rigset 发出的数据。请检查它的出站规则（firewalld 的紧急模式拒绝一切："
                "firewall-cmd --panic-off）。");
}

inline std::string SendFailedText(const std::string& adapter, const std::string& cause, Language l) {
    return std::string(Pick(l, "The search could not be sent on ", "无法在网卡 ")) + adapter +
           Pick(l, ": ", " 上发送搜索：") + cause + Pick(l, ".", "。");
}

inline std::string NoLinkText(const std::string& adapter, Language l) {
    return std::string(Pick(l, "The adapter ", "网卡 ")) + adapter +
           Pick(l,
                " has no link (no cable, or the switch or device at its other end is off): no device can hear the "
                "search.",
                " 没有连接（未插网线，或对端的交换机或设备未开启）：设备收不到搜索。");
}

inline std::string NoAddressText(const std::string& adapter, Language l) {
    return std::string(Pick(l, "The adapter ", "网卡 ")) + adapter +
           Pick(l, " has no IPv4 address: a search needs one. Give it an address and search again.",
                " 没有IPv4地址：搜索需要地址。请为它设置地址后重新搜索。");
}

// A firewall that runs on this computer, named, after a search that heard
// nothing; `allowance` the command that allows rigset there.
inline std::string FirewallRunningText(const std::string& firewall, const std::string& allowance, Language l) {
    return std::string(Pick(l, "No device answered. ", "没有设备响应。")) + firewall +
           Pick(l, " runs on this computer and may drop the devices' answers. An administrator allows rigset once: ",
                " 正在本机运行，可能丢弃设备的应答。管理员只需允许 rigset 一次：") +
           allowance;
}

inline const char* NftablesAllowance(Language l) {
    return Pick(l, "add the nftables rule of rigset's guide to /etc/nftables.conf",
                "将 rigset 指南中的 nftables 规则加入 /etc/nftables.conf");
}

// firewalld would not open the discovery port: `why` is its refusal
// ("NotAuthorized") or that no answer came in time.
inline std::string FirewalldRefusedText(const std::string& why, Language l) {
    return std::string(Pick(l, "firewalld did not let rigset open UDP port 1901 (",
                            "firewalld 未允许 rigset 打开 UDP 端口 1901（")) +
           why +
           Pick(l, "), and no device answered: firewalld may drop the answers. An administrator allows rigset once: ",
                "），且没有设备响应：firewalld 可能丢弃了应答。管理员只需允许 rigset 一次：") +
           kFirewalldAllowance;
}

inline const char* FirewalldNoAnswerWord(Language l) {
    return Pick(l, "no answer in time: no password was given", "未及时应答：未输入密码");
}

}  // namespace search_texts
