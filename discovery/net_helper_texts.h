#pragma once

// Why the network helper could not add an address or run a probe, in plain
// words, for the main window's boxes and rigset-cli's device lines, each in
// the language it is asked for. One line each, no line break.

#include <cerrno>
#include <string>

#include "platform/language.h"
#include "platform/net_helper_protocol.h"

namespace net_helper_texts {

// The words for an error of the helper's client (platform/net_helper.h):
// the user may not run it, it is missing, or it refused the address or the
// adapter. nullptr for any other error, which the caller reports as before.
inline const char* ProblemText(Language l, int error) {
    namespace nh = platform::net_helper;
    switch (error) {
        case EACCES:
        case EPERM:
            return Pick(l,
                        "You may not change network settings: ask an administrator to add you to the group rigset "
                        "(sudo adduser $USER rigset), then log in again.",
                        "无权修改网络设置：请管理员将您加入 rigset 组（sudo adduser $USER rigset），然后重新登录。");
        case ENOENT:
            return Pick(l, "The network helper rigset-net-helper is not installed; reinstall rigset.",
                        "未安装网络助手 rigset-net-helper，请重新安装 rigset。");
        default:
            break;
    }
    switch (nh::RefusalOfError(error)) {
        case nh::kNotEthernet:
            return Pick(l, "No address was added: the adapter is not an Ethernet adapter for a local network.",
                        "未添加地址：该网卡不是用于局域网的以太网卡。");
        case nh::kNoIpv4OnAdapter:
            return Pick(l, "No address was added: the adapter has no IPv4 address of its own yet.",
                        "未添加地址：该网卡尚无自己的IPv4地址。");
        case nh::kAddressHeld:
            return Pick(l, "No address was added: an adapter of this computer holds that address already.",
                        "未添加地址：本机网卡已有该地址。");
        case nh::kNetworkOnLink:
            return Pick(l, "No address was added: this computer is in that network already, on another adapter.",
                        "未添加地址：本机已通过其它网卡处于该网段。");
        case nh::kNetworkRouted:
            return Pick(l, "No address was added: a route of this computer leads to that network already.",
                        "未添加地址：本机已有通往该网段的路由。");
        case nh::kPublicNetwork:
            return Pick(l,
                        "No address was added: the network is a public one; an administrator may allow it in "
                        "/etc/rigset/net-helper.conf.",
                        "未添加地址：该网段为公网地址；管理员可在 /etc/rigset/net-helper.conf 中允许。");
        case nh::kAddressInUse:
            return Pick(l, "No address was added: another station on the network uses that address.",
                        "未添加地址：网络上另一台设备正在使用该地址。");
        case nh::kBusy:
            return Pick(l, "No address was added: the network helper is busy with another request; try again.",
                        "未添加地址：网络助手正忙于另一个请求，请稍后重试。");
        case nh::kAdapterKind:
            return Pick(l,
                        "No address was added: the adapter is part of a bridge or bond, or is a virtual one not "
                        "used for devices.",
                        "未添加地址：该网卡属于网桥或绑定，或是不用于设备的虚拟网卡。");
        case nh::kNoLog:
            return Pick(l,
                        "No address was added: the network helper adds nothing the system log cannot record, and "
                        "no system log is running; an administrator must start one (journald or rsyslog).",
                        "未添加地址：系统日志无法记录，网络助手不做无法记录的修改；请管理员启动系统日志"
                        "（journald 或 rsyslog）。");
        case nh::kTimedOut:
            return Pick(l, "No address was added: the network helper could not finish in time; try again.",
                        "未添加地址：网络助手未能及时完成，请稍后重试。");
        case nh::kRightUnavailable:
            return Pick(l, "The network helper could not use its network rights; reinstall rigset.",
                        "网络助手无法使用其网络权限，请重新安装 rigset。");
        default:
            return nullptr;
    }
}

// The helper's refusal of a network that an adapter is on already, where
// that adapter is the one chosen (`adapter` its name): it holds the network
// with a prefix shorter than 24.
inline std::string NetworkOnThisAdapterText(Language l, const std::string& adapter) {
    return std::string(Pick(l, "No address was added: this computer is in that network already, on this adapter (",
                            "未添加地址：本机已通过该网卡（")) +
           adapter + Pick(l, ").", "）处于该网段。");
}

}  // namespace net_helper_texts
