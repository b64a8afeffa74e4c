#pragma once

// Conversions between typed values and the texts that a column-state store
// keeps. Numbers are written and read in the C locale whatever the user's
// locale is; a text that does not parse gives the caller's default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grid::state {

// A font description as the store keeps it (13 fields; the clip precision
// is not stored).
struct LogFont {
    std::string faceName;  // at most 32 characters are kept
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    unsigned italic = 0;
    unsigned underline = 0;
    unsigned strikeOut = 0;
    unsigned charSet = 0;
    unsigned outPrecision = 0;
    unsigned clipPrecision = 0;
    unsigned quality = 0;
    unsigned pitchAndFamily = 0;
    bool operator==(const LogFont&) const = default;
};

struct SettingRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SettingRect&) const = default;
};

// 0x00BBGGRR.
using ColorRef = std::uint32_t;

inline constexpr int kMaxFloatDecimals = 17;
inline constexpr std::size_t kMaxFaceNameLength = 32;

// A whole text as a decimal int: optional blanks around it and an optional
// sign; nothing else, and within the range of int.
std::optional<int> ParseInt(std::string_view text);
// A whole text as an unsigned decimal, within the range of unsigned.
std::optional<unsigned> ParseUnsigned(std::string_view text);
// A whole text as a number with an optional fraction and exponent, in the C locale.
std::optional<double> ParseFloat(std::string_view text);
// Fixed-point text with the given number of decimals (clamped to 0 to 17).
std::string FormatFloat(double value, int decimals);

// The pieces of a text between the delimiters: an empty text gives none, a
// text that ends with the delimiter ends with an empty piece. An empty
// delimiter gives the whole text as one piece.
std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter);
std::string JoinTexts(const std::vector<std::string>& parts, std::string_view delimiter);

}  // namespace grid::state
