#include "discovery/arp_check.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "platform/net_helper.h"

namespace hostnet {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ArpProbe SystemArpProbe() {
    return [](const platform::ArpProbeRequest& request, platform::StopToken stop) {
        return platform::NetHelperArpProbe(request, std::move(stop));
    };
}

NeighbourReader SystemNeighbourReader() {
    return [](std::vector<platform::Ipv4Neighbour>& rows) { return platform::ListIpv4Neighbours(rows); };
}

int CompareArpEntry(const platform::Ipv4Neighbour& row, const std::string& device_mac, const std::string& device_ip) {
    const std::string ip = platform::FormatIpv4(row.address);
    const std::string mac = platform::FormatMac(row.hardware_address);
    if (ip != device_ip || mac == "00:00:00:00:00:00") return 0;
    return SameIgnoringCase(mac, device_mac) ? 1 : -1;
}

ArpTableVerdict CheckArpTable(const ArpTableCheckRequest& request, const ArpProbe& probe,
                              const NeighbourReader& neighbours, platform::StopToken stop,
                              std::vector<platform::MacAddress>* stations) {
    platform::ArpProbeRequest ask;
    ask.interface_index = request.interface_index;
    ask.source = request.source;
    ask.target = request.target;
    ask.timeout = request.probe_timeout;
    ask.all_answers = true;
    const platform::ArpProbeResult answered = probe(ask, stop);
    if (stations != nullptr) *stations = answered.answers;

    std::vector<platform::Ipv4Neighbour> rows;
    if (neighbours(rows) != 0) return ArpTableVerdict::kUnreadable;
    // Two stations on one address: the device's answer does not outweigh
    // the other's, whatever their order.
    for (const platform::MacAddress& mac : answered.answers) {
        platform::Ipv4Neighbour row;
        row.interface_index = request.interface_index;
        row.address = request.target;
        row.hardware_address = mac;
        if (CompareArpEntry(row, request.device_mac, request.device_ip) == -1) return ArpTableVerdict::kConflict;
    }
    for (const platform::Ipv4Neighbour& row : rows) {
        switch (CompareArpEntry(row, request.device_mac, request.device_ip)) {
            case 1:
                return ArpTableVerdict::kPass;
            case -1:
                return ArpTableVerdict::kConflict;
            default:
                break;
        }
    }
    return ArpTableVerdict::kPass;
}

bool ParseMac(const std::string& text, char separator, platform::MacAddress& mac) {
    if (text.size() != 17) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        const int high = HexDigit(text[i * 3]);
        const int low = HexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0) return false;
        if (i < 5 && text[i * 3 + 2] != separator) return false;
        mac[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

int UpdateArpEntry(int interface_index, const std::string& ip, const std::string& mac) {
    std::vector<platform::Ipv4Neighbour> rows;
    if (platform::ListIpv4Neighbours(rows) != 0) {
        std::cerr << "Failed to get ARP table" << std::endl;
        return -1;
    }
    const std::optional<Ipv4> address = platform::ParseIpv4(ip);
    const bool present = address && std::any_of(rows.begin(), rows.end(), [&](const platform::Ipv4Neighbour& r) {
                             return r.interface_index == interface_index && r.address == *address;
                         });
    if (!present) return 0;
    platform::MacAddress parsed{};
    if (!ParseMac(mac, '-', parsed)) {
        std::cerr << "Failed to parse new MAC address" << std::endl;
        return -1;
    }
    if (platform::ReplaceNeighbourHardwareAddress(interface_index, *address, parsed) != 0) {
        std::cerr << "Failed to set updated ARP entry" << std::endl;
        return -1;
    }
    std::cout << "ARP entry updated successfully" << std::endl;
    return 1;
}

}  // namespace hostnet
