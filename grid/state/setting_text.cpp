#include "grid/state/setting_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace grid::state {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    text = Trimmed(text);
    // from_chars takes a minus sign but no plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> ParseInt(std::string_view text) { return ParseWhole<int>(text); }

std::optional<unsigned> ParseUnsigned(std::string_view text) { return ParseWhole<unsigned>(text); }

std::optional<double> ParseFloat(std::string_view text) { return ParseWhole<double>(text); }

std::string FormatFloat(double value, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxFloatDecimals);
    // The largest double has 309 integer digits; room for those, a sign, the
    // point and 17 decimals.
    char buffer[400];
    const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "0";
    return std::string(buffer, ptr);
}

std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    if (delimiter.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t position = 0;
    for (;;) {
        const std::size_t found = text.find(delimiter, position);
        if (found == std::string_view::npos) {
            parts.emplace_back(text.substr(position));
            return parts;
        }
        parts.emplace_back(text.substr(position, found - position));
        position = found + delimiter.size();
        if (position == text.size()) {
            parts.emplace_back();
            return parts;
        }
    }
}

std::string JoinTexts(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) text += delimiter;
        text += parts[i];
    }
    return text;
}

}  // namespace grid::state
