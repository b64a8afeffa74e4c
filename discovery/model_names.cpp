#include "discovery/model_names.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <stdexcept>

namespace models {

const std::vector<std::string>& FamilyList() {
    static const std::vector<std::string> families = {
        "TALOS_GRA_ONE", "TALOS_MIV_ONE", "PELIK_RUNAR",   "VOR_K",         "VOR_L",
        "VORZ",          "TALOS_GRA_TWO", "TALOS_MIV_TWO", "TALOS_GRA_SIX", "TALOS_MIV_SIX",
    };
    return families;
}

const std::vector<ModelRule>& ModelRuleTable() {
    static const std::vector<ModelRule> rules = [] {
        auto one = [](const char* family) { return ModelRule{family, {"PN|MBTCP"}, {"_"}, 1}; };
        return std::vector<ModelRule>{
            one("TALOS_GRA_ONE"),
            one("TALOS_GRA_TWO"),
            one("TALOS_GRA_SIX"),
            one("TALOS_MIV_ONE"),
            one("TALOS_MIV_TWO"),
            one("TALOS_MIV_SIX"),
            one("PELIK_RUNAR"),
            ModelRule{"VOR_K", {"40|50|60", "PN|MBTCP"}, {"", "_"}, 2},
            ModelRule{"VOR_L", {"56|76|100|112", "PN|MBTCP"}, {"", "_"}, 2},
            ModelRule{"VORZ", {"03|05|07", "PN|MBTCP"}, {"_", "_"}, 2},
        };
    }();
    return rules;
}

static const ModelRule* FindRule(const std::string& family) {
    for (const auto& rule : ModelRuleTable())
        if (rule.family == family) return &rule;
    return nullptr;
}

std::vector<std::string> SplitOptionList(std::string_view list) {
    std::vector<std::string> pieces;
    if (list.empty()) return pieces;
    size_t start = 0;
    while (true) {
        size_t bar = list.find('|', start);
        pieces.emplace_back(list.substr(start, bar == std::string_view::npos ? list.npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return pieces;
}

static void ExpandFrom(const ModelRule& rule, int k, std::vector<std::string>& chosen, std::vector<std::string>& out) {
    if (k >= rule.list_count) {
        std::string name = rule.family;
        for (int i = 0; i < rule.list_count; ++i) name += rule.separators[i] + chosen[i];
        out.push_back(std::move(name));
        return;
    }
    for (const auto& piece : SplitOptionList(rule.option_lists[k])) {
        chosen.push_back(piece);
        ExpandFrom(rule, k + 1, chosen, out);
        chosen.pop_back();
    }
}

std::vector<std::string> ExpandRule(const ModelRule& rule) {
    std::vector<std::string> out, chosen;
    ExpandFrom(rule, 0, chosen, out);
    return out;
}

const std::vector<std::string>& GetAllModelNames() {
    static std::vector<std::string> names;
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::string> all;
        for (const auto& family : FamilyList()) {
            const ModelRule* rule = FindRule(family);
            if (!rule) throw std::runtime_error("Error: No rule found for product '" + family + "'");
            auto expanded = ExpandRule(*rule);
            all.insert(all.end(), expanded.begin(), expanded.end());
        }
        std::sort(all.begin(), all.end());
        names = std::move(all);
    });
    return names;
}

std::string FindModelFamily(std::string_view device_type) {
    if (device_type.empty()) return {};
    for (const auto& family : FamilyList())
        if (device_type.substr(0, family.size()) == family) return family;
    return {};
}

std::vector<std::string> ExpandModelName(const std::string& model) {
    if (const ModelRule* rule = FindRule(model)) return ExpandRule(*rule);
    return {model + "-a", model + "-b"};
}

bool IsKnownModelName(const std::string& name) {
    const auto& names = GetAllModelNames();
    return std::binary_search(names.begin(), names.end(), name);
}

int GetMotorDriverSubModel(std::string_view device_type) {
    const std::string family = FindModelFamily(device_type);
    if (family == "VOR_K") return 1;
    if (family == "VOR_L") return 2;
    if (family == "VORZ") return 3;
    return 0;
}

bool IsEncoderModel(std::string_view device_type) { return FindModelFamily(device_type) == "PELIK_RUNAR"; }
bool IsDigitalIoModel(std::string_view device_type) { return FindModelFamily(device_type) == "TALOS_GRA_ONE"; }
bool IsMixedIoModel(std::string_view device_type) { return FindModelFamily(device_type) == "TALOS_MIV_ONE"; }

// Reads the numbers as "%d.%d.%d" does, as many as the text holds: each may
// follow blanks and carry a sign; reading stops at the first piece that does
// not fit. Numbers beyond the int range saturate instead of overflowing.
std::vector<long long> VersionNumbers(std::string_view text) {
    std::vector<long long> numbers;
    size_t pos = 0;
    for (;;) {
        if (!numbers.empty()) {
            if (pos >= text.size() || text[pos] != '.') return numbers;
            ++pos;
        }
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
        const size_t digits_start = pos;
        long long value = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            value = std::min<long long>(value * 10 + (text[pos] - '0'), INT_MAX + 1LL);
            ++pos;
        }
        if (pos == digits_start) return numbers;
        numbers.push_back(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
    }
}

bool SameFirmwareVersion(std::string_view a, std::string_view b) {
    const std::vector<long long> x = VersionNumbers(a);
    const std::vector<long long> y = VersionNumbers(b);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        if ((i < x.size() ? x[i] : 0) != (i < y.size() ? y[i] : 0)) return false;
    }
    return true;
}

bool IsDeviceSupported(std::string_view device_type, std::string_view firmware_version) {
    const std::vector<long long> version = VersionNumbers(firmware_version);
    const long long major = !version.empty() ? version[0] : 0;
    const long long minor = version.size() > 1 ? version[1] : 0;
    const bool known = GetMotorDriverSubModel(device_type) != 0 || IsDigitalIoModel(device_type) ||
                       IsMixedIoModel(device_type) || IsEncoderModel(device_type);
    return known && major <= 1 && minor <= 0;
}

}  // namespace models
