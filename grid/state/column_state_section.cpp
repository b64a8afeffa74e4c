#include "grid/state/column_state_section.h"

#include <algorithm>
#include <cstdio>

using namespace grid::state;

namespace {

constexpr const char* kListDelimiter = ", ";
constexpr const char* kProfileJoin = "__";
constexpr const char* kCurrentProfiles = "CurrentProfiles";
constexpr const char* kActiveProfile = "ActiveProfile";

}  // namespace

// ---- CColumnStateSection --------------------------------------------------------

CColumnStateSection::CColumnStateSection(std::string viewName) : view_name_(std::move(viewName)) {}

CColumnStateSection::CColumnStateSection(const CColumnStateSection& other) : view_name_(other.view_name_) {}

CColumnStateSection::~CColumnStateSection() = default;

std::string CColumnStateSection::ConvertBoolSetting(bool value) { return value ? "TRUE" : "FALSE"; }

std::string CColumnStateSection::ConvertIntSetting(int value) { return std::to_string(value); }

std::string CColumnStateSection::ConvertFloatSetting(double value, int decimals) {
    return FormatFloat(value, decimals);
}

std::string CColumnStateSection::ConvertArraySetting(const std::vector<int>& values, const std::string& delimiter) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (int value : values) texts.push_back(std::to_string(value));
    return JoinTexts(texts, delimiter);
}

std::string CColumnStateSection::ConvertArraySetting(const std::vector<std::string>& values,
                                                     const std::string& delimiter) {
    return JoinTexts(values, delimiter);
}

std::string CColumnStateSection::ConvertLogFontSetting(const LogFont& font) {
    const std::vector<std::string> parts = {font.faceName.substr(0, kMaxFaceNameLength),
                                            std::to_string(font.height),
                                            std::to_string(font.width),
                                            std::to_string(font.escapement),
                                            std::to_string(font.orientation),
                                            std::to_string(font.weight),
                                            std::to_string(font.italic),
                                            std::to_string(font.underline),
                                            std::to_string(font.strikeOut),
                                            std::to_string(font.charSet),
                                            std::to_string(font.outPrecision),
                                            std::to_string(font.quality),
                                            std::to_string(font.pitchAndFamily)};
    return JoinTexts(parts, kListDelimiter);
}

std::string CColumnStateSection::ConvertRectSetting(const SettingRect& rect) {
    return JoinTexts(
        {std::to_string(rect.left), std::to_string(rect.top), std::to_string(rect.right), std::to_string(rect.bottom)},
        kListDelimiter);
}

std::string CColumnStateSection::ConvertColorSetting(ColorRef color) {
    return JoinTexts(
        {std::to_string(color & 0xFF), std::to_string((color >> 8) & 0xFF), std::to_string((color >> 16) & 0xFF)},
        kListDelimiter);
}

void CColumnStateSection::SplitArraySetting(const std::string& text, std::vector<std::string>& values,
                                            const std::string& delimiter) {
    for (std::string& part : SplitText(text, delimiter)) values.push_back(std::move(part));
}

std::string CColumnStateSection::GetSectionName() { return view_name_; }

std::string CColumnStateSection::GetSetting(const std::string& name, const std::string& defaultValue) {
    return ReadSetting(GetSectionName(), name, defaultValue);
}

bool CColumnStateSection::GetBoolSetting(const std::string& name, bool defaultValue) {
    const std::string text = GetSetting(name, ConvertBoolSetting(defaultValue));
    if (text == "TRUE") return true;
    if (text == "FALSE") return false;
    return defaultValue;
}

int CColumnStateSection::GetIntSetting(const std::string& name, int defaultValue) {
    return ParseInt(GetSetting(name, ConvertIntSetting(defaultValue))).value_or(defaultValue);
}

double CColumnStateSection::GetFloatSetting(const std::string& name, double defaultValue) {
    return ParseFloat(GetSetting(name, ConvertFloatSetting(defaultValue, 6))).value_or(defaultValue);
}

LogFont CColumnStateSection::GetLogFontSetting(const std::string& name) {
    std::vector<std::string> parts;
    SplitArraySetting(GetSetting(name, std::string()), parts, kListDelimiter);
    if (parts.size() != 13) return {};
    std::optional<int> ints[5];
    std::optional<unsigned> flags[7];
    for (int i = 0; i < 5; ++i) ints[i] = ParseInt(parts[static_cast<size_t>(i) + 1]);
    for (int i = 0; i < 7; ++i) flags[i] = ParseUnsigned(parts[static_cast<size_t>(i) + 6]);
    for (const auto& value : ints)
        if (!value) return {};
    for (const auto& value : flags)
        if (!value) return {};
    LogFont font;
    font.faceName = parts[0].substr(0, kMaxFaceNameLength);
    font.height = *ints[0];
    font.width = *ints[1];
    font.escapement = *ints[2];
    font.orientation = *ints[3];
    font.weight = *ints[4];
    font.italic = *flags[0];
    font.underline = *flags[1];
    font.strikeOut = *flags[2];
    font.charSet = *flags[3];
    font.outPrecision = *flags[4];
    font.quality = *flags[5];
    font.pitchAndFamily = *flags[6];
    return font;
}

SettingRect CColumnStateSection::GetRectSetting(const std::string& name, const SettingRect& defaultValue) {
    std::vector<std::string> parts;
    SplitArraySetting(GetSetting(name, std::string()), parts, kListDelimiter);
    if (parts.size() != 4) return defaultValue;
    std::optional<int> values[4];
    for (int i = 0; i < 4; ++i) {
        values[i] = ParseInt(parts[static_cast<size_t>(i)]);
        if (!values[i]) return defaultValue;
    }
    return SettingRect{*values[0], *values[1], *values[2], *values[3]};
}

ColorRef CColumnStateSection::GetColorSetting(const std::string& name, ColorRef defaultValue) {
    std::vector<std::string> parts;
    SplitArraySetting(GetSetting(name, std::string()), parts, kListDelimiter);
    if (parts.size() != 3) return defaultValue;
    ColorRef color = 0;
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> value = ParseInt(parts[static_cast<size_t>(i)]);
        if (!value) return defaultValue;
        color |= (static_cast<ColorRef>(*value) & 0xFF) << (8 * i);
    }
    return color;
}

void CColumnStateSection::GetArraySetting(const std::string& name, std::vector<int>& values,
                                          const std::string& delimiter) {
    std::vector<std::string> parts;
    GetArraySetting(name, parts, delimiter);
    for (const std::string& part : parts)
        if (const std::optional<int> value = ParseInt(part)) values.push_back(*value);
}

void CColumnStateSection::GetArraySetting(const std::string& name, std::vector<std::string>& values,
                                          const std::string& delimiter) {
    const std::string text = GetSetting(name, std::string());
    if (!text.empty()) SplitArraySetting(text, values, delimiter);
}

void CColumnStateSection::SetSetting(const std::string& name, const std::string& value) {
    WriteSetting(GetSectionName(), name, value);
}

void CColumnStateSection::SetBoolSetting(const std::string& name, bool value) {
    SetSetting(name, ConvertBoolSetting(value));
}

void CColumnStateSection::SetIntSetting(const std::string& name, int value) {
    SetSetting(name, ConvertIntSetting(value));
}

void CColumnStateSection::SetFloatSetting(const std::string& name, double value, int decimals) {
    SetSetting(name, ConvertFloatSetting(value, decimals));
}

void CColumnStateSection::SetArraySetting(const std::string& name, const std::vector<int>& values,
                                          const std::string& delimiter) {
    SetSetting(name, ConvertArraySetting(values, delimiter));
}

void CColumnStateSection::SetArraySetting(const std::string& name, const std::vector<std::string>& values,
                                          const std::string& delimiter) {
    SetSetting(name, ConvertArraySetting(values, delimiter));
}

void CColumnStateSection::SetLogFontSetting(const std::string& name, const LogFont& font) {
    SetSetting(name, ConvertLogFontSetting(font));
}

void CColumnStateSection::SetRectSetting(const std::string& name, const SettingRect& rect) {
    SetSetting(name, ConvertRectSetting(rect));
}

void CColumnStateSection::SetColorSetting(const std::string& name, ColorRef color) {
    SetSetting(name, ConvertColorSetting(color));
}

void CColumnStateSection::RemoveCurrentConfig() { RemoveSection(GetSectionName()); }

// ---- the store in memory --------------------------------------------------------------

using Local = CColumnStateSectionDefault::CColumnStateSectionLocal;

Local::CColumnStateSectionLocal(std::string viewName) : CColumnStateSection(std::move(viewName)) {}

Local::CColumnStateSectionLocal(const CColumnStateSectionLocal& other)
    : CColumnStateSection(other), local_settings_(other.local_settings_) {}

Local& Local::operator=(const CColumnStateSectionLocal& other) {
    if (this == &other) return *this;
    view_name_ = other.view_name_;
    local_settings_.clear();
    for (const auto& pair : other.local_settings_) local_settings_.push_back(pair);
    return *this;
}

std::string Local::ReadSetting(const std::string&, const std::string& name, const std::string& defaultValue) {
    for (const auto& [key, value] : local_settings_)
        if (key == name) return value;
    return defaultValue;
}

void Local::WriteSetting(const std::string&, const std::string& name, const std::string& value) {
    for (auto& [key, held] : local_settings_) {
        if (key == name) {
            held = value;
            return;
        }
    }
    local_settings_.emplace_back(name, value);
}

void Local::RemoveSection(const std::string&) { local_settings_.clear(); }

void Local::CopySettings(CColumnStateSection& destination) const {
    for (const auto& [name, value] : local_settings_) destination.SetSetting(name, value);
}

// ---- defaults ---------------------------------------------------------------------------

CColumnStateSectionDefault::CColumnStateSectionDefault(const std::string& viewName)
    : CColumnStateSection(viewName), default_config_(viewName) {}

std::string CColumnStateSectionDefault::GetSetting(const std::string& name, const std::string& defaultValue) {
    const std::string registered = default_config_.GetSetting(name, defaultValue);
    return CColumnStateSection::GetSetting(name, registered);
}

Local& CColumnStateSectionDefault::GetDefaultConfig() { return default_config_; }

bool CColumnStateSectionDefault::HasDefaultConfig() { return default_config_.HasSettings(); }

void CColumnStateSectionDefault::ResetConfigDefault() {
    RemoveSection(GetSectionName());
    for (const auto& [name, value] : default_config_.GetSettings()) SetSetting(name, value);
}

// ---- profiles ------------------------------------------------------------------------------

CColumnStateSectionProfiles::CColumnStateSectionProfiles(const std::string& viewName)
    : CColumnStateSectionDefault(viewName), active_section_(viewName) {}

std::string CColumnStateSectionProfiles::GetSectionName() {
    if (active_section_ == view_name_) {
        std::string profile = ReadSetting(view_name_, kActiveProfile, std::string());
        if (profile.empty()) {
            std::vector<std::string> profiles;
            GetProfiles(profiles);
            if (!profiles.empty()) profile = profiles.front();
        }
        active_section_ = JoinSectionName(view_name_, profile);
    }
    return active_section_;
}

void CColumnStateSectionProfiles::SplitSectionName(const std::string& section, std::string& view,
                                                   std::string& profile) {
    const std::size_t found = section.find(kProfileJoin);
    if (found == std::string::npos || found < 1) {
        view = view_name_;
        return;
    }
    view = section.substr(0, found);
    if (view != view_name_) {
        view = view_name_;
        return;
    }
    profile = section.substr(found + 2);
}

std::string CColumnStateSectionProfiles::JoinSectionName(const std::string& view, const std::string& profile) {
    return profile.empty() ? view : view + kProfileJoin + profile;
}

void CColumnStateSectionProfiles::GetProfiles(std::vector<std::string>& profiles) {
    SplitArraySetting(ReadSetting(view_name_, kCurrentProfiles, std::string()), profiles, kListDelimiter);
}

std::string CColumnStateSectionProfiles::GetActiveProfile() {
    std::string view;
    std::string profile;
    SplitSectionName(active_section_, view, profile);
    return profile;
}

bool CColumnStateSectionProfiles::IsValidProfileName(const std::string& profile) {
    return profile.find_first_of(",/\\") == std::string::npos;
}

bool CColumnStateSectionProfiles::SetActiveProfile(const std::string& profile) {
    if (!IsValidProfileName(profile)) return false;
    WriteSetting(view_name_, kActiveProfile, profile);
    active_section_ = JoinSectionName(view_name_, profile);
    if (!profile.empty()) AddProfile(profile);
    return true;
}

bool CColumnStateSectionProfiles::AddProfile(const std::string& profile) {
    if (profile.empty() || !IsValidProfileName(profile)) return false;
    std::vector<std::string> profiles;
    GetProfiles(profiles);
    if (std::find(profiles.begin(), profiles.end(), profile) != profiles.end()) return true;
    profiles.push_back(profile);
    WriteSetting(view_name_, kCurrentProfiles, JoinTexts(profiles, kListDelimiter));
    return true;
}

void CColumnStateSectionProfiles::DeleteProfile(const std::string& profile) {
    if (profile.empty()) return;
    RemoveSection(JoinSectionName(view_name_, profile));
    std::vector<std::string> profiles;
    GetProfiles(profiles);
    profiles.erase(std::remove(profiles.begin(), profiles.end(), profile), profiles.end());
    WriteSetting(view_name_, kCurrentProfiles, JoinTexts(profiles, kListDelimiter));
}

void CColumnStateSectionProfiles::RemoveCurrentConfig() {
    if (GetSectionName() != view_name_) {
        CColumnStateSection::RemoveCurrentConfig();
        return;
    }
    const std::string profiles = ReadSetting(view_name_, kCurrentProfiles, std::string());
    const std::string active = ReadSetting(view_name_, kActiveProfile, std::string());
    RemoveSection(view_name_);
    WriteSetting(view_name_, kCurrentProfiles, profiles);
    WriteSetting(view_name_, kActiveProfile, active);
}
