#include "cli/run/device_list.h"

#include <arpa/inet.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

#include "cli/cli_texts.h"
#include "cli/output/terminal_text.h"
#include "cli/run/device_identity.h"
#include "platform/regular_file.h"

namespace cli {

namespace {

// The keys of a `find --json` line, and how long each may be: as long as
// find can print it. A search answer's field keeps a number of bytes
// (ssdp::kFieldBytes); find shows a byte that is no UTF-8 as U+FFFD (three
// bytes). The name is shown decoded: each of its characters comes from one
// encoded byte at least and takes at most four bytes.
struct Key {
    const char* name;
    std::size_t longest;
};
constexpr std::size_t kShownBytesPerByte = 3;
constexpr Key kKeys[] = {{"mac", ssdp::kMacFieldBytes* kShownBytesPerByte},
                         {"ip", ssdp::kIpFieldBytes* kShownBytesPerByte},
                         {"gateway", ssdp::kAddressFieldBytes* kShownBytesPerByte},
                         {"mask", ssdp::kAddressFieldBytes* kShownBytesPerByte},
                         {"type", ssdp::kTypeFieldBytes* kShownBytesPerByte},
                         {"firmware", ssdp::kFirmwareFieldBytes* kShownBytesPerByte},
                         {"name", ssdp::kStationNameFieldBytes * 4}};

// A byte-order mark, which some editors put before the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string LineError(const std::string& source, std::size_t line, const std::string& what, Language l) {
    return source + ":" + std::to_string(line) + ": " + what +
           Pick(l, " (give an IP address, a MAC or a line of find --json)", "（应为IP地址、MAC或 find --json 的一行）");
}

void CopyField(char (&field)[256], const std::string& text) {
    const std::size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// Dotted decimal whose bits are ones, then zeros.
bool IsNetmask(const std::string& text) {
    const auto mask = platform::ParseIpv4(text);
    if (!mask) return false;
    const std::uint32_t bits = ntohl(*mask);
    return (~bits & (~bits + 1)) == 0;
}

// One object line; the error's reason is filled when it is malformed.
std::optional<DeviceId> ObjectDevice(std::string_view text, std::string& reason, Language l) {
    QJsonParseError parse{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        reason = Pick(l, "not a JSON object", "不是JSON对象");
        return std::nullopt;
    }
    const QJsonObject object = doc.object();
    std::map<std::string, std::string> fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = it.key().toStdString();
        const auto known =
            std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& k) { return key == k.name; });
        if (known == std::end(kKeys)) {
            reason = Pick(l, "unknown key ", "未知的键 ") + Quoted(TerminalText(key));
            return std::nullopt;
        }
        if (!it.value().isString()) {
            reason = std::string(Pick(l, "the value of ", "值不是文本：")) + known->name + Pick(l, " is no text", "");
            return std::nullopt;
        }
        const std::string value = it.value().toString().toStdString();
        if (value.size() > known->longest) {
            reason = std::string(Pick(l, "the value of ", "值过长：")) + known->name + Pick(l, " is too long", "");
            return std::nullopt;
        }
        fields[key] = value;
    }
    auto field = [&](const char* key) -> const std::string* {
        const auto it = fields.find(key);
        return it == fields.end() ? nullptr : &it->second;
    };
    DeviceId id;
    std::optional<platform::MacAddress> mac;
    std::optional<platform::Ipv4> ip;
    if (const std::string* m = field("mac")) {
        mac = ParseReportedMac(*m);
        if (!mac) {
            reason = Pick(l, "malformed mac", "mac格式错误");
            return std::nullopt;
        }
    }
    if (const std::string* a = field("ip")) {
        ip = platform::ParseIpv4(*a);
        if (!ip) {
            reason = Pick(l, "malformed ip", "ip格式错误");
            return std::nullopt;
        }
    }
    if (field("type") != nullptr || field("firmware") != nullptr) {
        // A known device: everything the commands take from a search, as
        // find prints it (a device may announce an empty gateway, mask or
        // firmware; its MAC and address are sound, or it would not be
        // listed).
        for (const char* key : {"mac", "ip", "gateway", "mask", "type", "firmware"}) {
            if (field(key) == nullptr ||
                ((key == std::string_view("mac") || key == std::string_view("ip")) && field(key)->empty())) {
                reason =
                    std::string(Pick(l, "a line with type and firmware needs ", "带 type 和 firmware 的行缺少 ")) + key;
                return std::nullopt;
            }
        }
        // The device's own gateway and mask are asked for before a command
        // uses them; a line that holds no address or netmask there is no
        // line of find (an empty one: the device announced none).
        if (const std::string& gateway = *field("gateway"); !gateway.empty() && !platform::ParseIpv4(gateway)) {
            reason = Pick(l, "the gateway is no IPv4 address", "gateway 不是IPv4地址");
            return std::nullopt;
        }
        if (const std::string& mask = *field("mask"); !mask.empty() && !IsNetmask(mask)) {
            reason = Pick(l, "the mask is no netmask", "mask 不是子网掩码");
            return std::nullopt;
        }
        ssdp::DeviceSlot slot;
        CopyField(slot.device_address, platform::FormatIpv4(*ip));
        CopyField(slot.ip, *field("ip"));
        CopyField(slot.mac, *field("mac"));
        CopyField(slot.gateway, *field("gateway"));
        CopyField(slot.mask, *field("mask"));
        CopyField(slot.device_type, *field("type"));
        CopyField(slot.firmware_version, *field("firmware"));
        std::memcpy(slot.ipv4, &*ip, 4);
        id.text = *field("mac");  // as the device reported it
        id.ip = *ip;
        id.mac = *mac;
        id.known = std::make_shared<const ssdp::DeviceSlot>(slot);
        return id;
    }
    if (mac) {
        id.text = *field("mac");
        id.by_mac = true;
        id.mac = *mac;
        return id;
    }
    if (ip) {
        id.text = platform::FormatIpv4(*ip);
        id.ip = *ip;
        return id;
    }
    reason = Pick(l, "neither ip nor mac", "既无 ip 也无 mac");
    return std::nullopt;
}

}  // namespace

DeviceListResult ParseDeviceList(std::string_view text, const std::string& source, Language l) {
    DeviceListResult result;
    std::size_t number = 0;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        while (!line.empty() && blank(line.back())) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        if (line.front() == '{') {
            std::string reason;
            const auto id = ObjectDevice(line, reason, l);
            if (!id) {
                result.error = LineError(source, number, reason, l);
                result.devices.clear();
                return result;
            }
            result.devices.push_back(*id);
            continue;
        }
        DeviceId id;
        id.text = std::string(line);
        if (const auto ip = platform::ParseIpv4(line)) {
            id.ip = *ip;
        } else if (const auto mac = ParseMacText(id.text)) {
            id.by_mac = true;
            id.mac = *mac;
        } else {
            result.error = LineError(source, number, Pick(l, "not a device", "不是设备"), l);
            result.devices.clear();
            return result;
        }
        result.devices.push_back(std::move(id));
    }
    return result;
}

DeviceListResult ReadDeviceList(const std::string& path, const InputReader& read_input, Language l) {
    DeviceListResult result;
    std::string text;
    std::string source = path;
    if (path == "-") {
        source = Pick(l, "standard input", "标准输入");
        const auto input = read_input ? read_input(kMaxDeviceListBytes) : std::nullopt;
        if (!input) {
            result.error = Pick(l, "the devices could not be read from standard input", "无法从标准输入读取设备");
            return result;
        }
        text = *input;
    } else {
        const auto bytes = platform::ReadRegularFile(path, kMaxDeviceListBytes + 1);
        if (!bytes) {
            result.error = NotRegularFileText(TerminalText(path), l);
            return result;
        }
        text = *bytes;
        source = TerminalText(path);
    }
    if (text.size() > kMaxDeviceListBytes) {
        result.error = source + Pick(l, ": the device list is too long", "：设备列表过长");
        return result;
    }
    return ParseDeviceList(text, source, l);
}

std::vector<DeviceId> MergeDevices(const std::vector<DeviceId>& named, const std::vector<DeviceId>& listed,
                                   std::vector<std::string>& notes, Language l) {
    std::vector<DeviceId> merged;
    std::vector<bool> gone;
    DeviceIndex index;
    auto note = [&](const DeviceId& dropped, const DeviceId& kept) {
        notes.push_back(SameDeviceText({kept.text, dropped.text}, l));
    };
    auto add = [&](const DeviceId& id) {
        std::vector<std::size_t> same;
        for (const std::size_t at : index.Candidates(id)) {
            if (!gone[at] && SameDevice(merged[at], id)) same.push_back(at);
        }
        if (same.empty()) {
            index.Add(id, merged.size());
            merged.push_back(id);
            gone.push_back(false);
            return;
        }
        DeviceId& first = merged[same.front()];
        if (!id.known || first.known) {
            note(id, first);
            return;
        }
        // The known device takes the first entry's place; the later entries
        // that name it by its other address go.
        note(first, id);
        first = id;
        index.Add(id, same.front());
        for (std::size_t k = 1; k < same.size(); ++k) {
            note(merged[same[k]], id);
            gone[same[k]] = true;
        }
    };
    for (const DeviceId& id : named) add(id);
    for (const DeviceId& id : listed) add(id);
    std::vector<DeviceId> kept;
    kept.reserve(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (!gone[i]) kept.push_back(std::move(merged[i]));
    }
    return kept;
}

}  // namespace cli
