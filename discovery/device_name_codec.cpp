#include "discovery/device_name_codec.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

#include "discovery/punycode.h"

namespace {

// The escape table in the order the codec defines it.
const std::pair<char, const char*> kEscapes[] = {
    {'@', "xz"}, {'!', "x1"},  {'_', "xb"}, {'#', "xe"}, {'$', "xf"}, {'%', "xg"},  {'&', "xi"},
    {'*', "xm"}, {'+', "xn"},  {'=', "xv"}, {'?', "xy"}, {'/', "xr"}, {'\\', "xu"}, {'|', "x8"},
    {':', "xs"}, {';', "xt"},  {'<', "x4"}, {'>', "xw"}, {'[', "x2"}, {']', "x5"},  {'{', "x7"},
    {'}', "x9"}, {'\'', "xj"}, {'`', "x6"}, {' ', "xa"},
};

const char* const kStatusEmpty = "输入名称为空";
const char* const kStatusPlainDecode = "合法名称，无需还原";
const char* const kStatusPunycodeFailed = "Punycode 解码失败";
const char* const kStatusTagRemoved = "Punycode 解码完成并移除校验后缀";
const char* const kStatusNoTag = "Punycode 解码完成 (未检测到匹配校验后缀)";
const char* const kStatusDigitTooShort = "数字形式名称过短，无法还原";
const char* const kStatusNotDecodable = "名称无法还原";
const char* const kStatusPlainEncode = "合法名称，无需转换";
const char* const kStatusPunycodeEncodeFailed = "Punycode 编码失败";
const char* const kStatusTooLong = "转换后名称超过 64 字符限制 (";
const char* const kStatusNoRoundTrip = "转换后名称无法还原为原名称";

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Replaces every occurrence; after each replacement the search goes on one
// position after the start of the match.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    std::size_t pos = s.find(from);
    while (pos != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos = s.find(from, pos + 1);
    }
    return s;
}

// Code points of a UTF-8 text; a malformed sequence gives U+FFFD.
std::u32string Utf8ToCodePoints(const std::string& s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char32_t>(c);
            ++i;
            continue;
        }
        std::size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        bool ok = extra > 0 && i + extra < s.size();
        char32_t cp = c & (0x3F >> extra);
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += extra + 1;
    }
    return out;
}

bool InRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

bool NeedsPunycode(char32_t c) {
    return InRange(c, 0x4E00, 0x9FFF) || InRange(c, 0x3040, 0x30FF) || InRange(c, 0xAC00, 0xD7AF) ||
           InRange(c, 0x00C0, 0x017F);
}

bool NeedsHex(char32_t c) {
    return InRange(c, 0x1F600, 0x1F64F) || InRange(c, 0x1F300, 0x1F5FF) || InRange(c, 0x1F680, 0x1F6FF) ||
           InRange(c, 0x2600, 0x26FF) || InRange(c, 0x2700, 0x27BF) || InRange(c, 0x1F900, 0x1F9FF) ||
           InRange(c, 0x1F1E0, 0x1F1FF) || InRange(c, 0x20AC, 0x20BF);
}

}  // namespace

DeviceNameCodec::DeviceNameCodec() {
    for (const auto& [c, code] : kEscapes) {
        char_to_code_[c] = code;
        code_to_char_[code] = c;
    }
}

std::string DeviceNameCodec::StripCheckSuffix(const std::string& text) {
    return text.size() > 4 ? text.substr(0, text.size() - 4) : text;
}

bool DeviceNameCodec::HasHexSuffix(const std::string& text) {
    if (text.size() <= 4) return false;
    for (std::size_t i = text.size() - 4; i < text.size(); ++i) {
        if (!IsHex(text[i])) return false;
    }
    return true;
}

std::string DeviceNameCodec::RestoreDotsAndHyphens(const std::string& text) {
    std::string s = ReplaceAll(text, ".x3", ".");
    s = ReplaceAll(s, "x3.", ".");
    return ReplaceAll(s, "xq", "-");
}

std::string DeviceNameCodec::RestoreEscapes(const std::string& text) const {
    std::string s = text;
    for (const auto& [code, c] : code_to_char_) s = ReplaceAll(s, code, std::string(1, c));
    return s;
}

std::string DeviceNameCodec::UndoubleX(const std::string& text) { return ReplaceAll(text, "xx", "x"); }

std::string DeviceNameCodec::DecodeHexRuns(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == 'x' && i + 2 < text.size() && text[i + 1] == 'h' && IsHex(text[i + 2])) {
            std::size_t j = i + 2;
            while (j < text.size() && IsHex(text[j])) ++j;
            for (std::size_t k = i + 2; k + 1 < j; k += 2) {
                out += static_cast<char>(HexValue(text[k]) * 16 + HexValue(text[k + 1]));
            }
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string DeviceNameCodec::CodePointToUtf8(std::uint32_t cp) {
    std::string out;
    if (cp <= 0x7F) {
        out += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += '?';
    }
    return out;
}

std::string DeviceNameCodec::PunycodeToUtf8(const std::string& text) {
    std::vector<std::uint32_t> points;
    try {
        points = PunycodeDecode(text);
    } catch (const std::exception&) {
        return {};
    }
    std::cout << "[DEBUG] Total CodePoints: " << points.size() << "\n";
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", points[i]);  // NOLINT(cert-err33-c): 16 bytes hold any 32-bit hex
        std::string one = CodePointToUtf8(points[i]);
        std::cout << "[DEBUG] CP[" << i << "] = 0x" << hex;
        if (points[i] >= 128)
            std::cout << " (CN)\n";
        else
            std::cout << " ('" << one << "')\n";
        out += one;
    }
    std::cout << "[DEBUG] Final String: " << out << "\n";
    return out;
}

std::uint16_t DeviceNameCodec::Crc16(const std::string& text) {
    std::uint16_t crc = 0xFFFF;
    for (char ch : text) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(ch) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc =
                (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

std::string DeviceNameCodec::AppendCheckSuffix(const std::string& text) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%04x", Crc16(text));  // NOLINT(cert-err33-c): a 16-bit value fits
    return text + suffix;
}

DeviceNameForm DeviceNameCodec::Classify(const std::string& text) const {
    if (text.empty()) return kNameUnclassified;
    if (text.size() >= 4 && StartsWith(text, "xn--")) {
        if (text.size() < 6) return kNamePunycode;
        std::size_t hyphens = 0;
        for (std::size_t i = 4; i < text.size(); ++i) hyphens += text[i] == '-' ? 1 : 0;
        return hyphens >= 2 ? kNamePunycodeTagged : kNamePunycode;
    }
    if (StartsWith(text, "xh")) return kNameHex;
    if (StartsWith(text, "xd")) return kNameDigit;
    bool has_code = text.find("xq") != std::string::npos || text.find("x3") != std::string::npos ||
                    text.find("xx") != std::string::npos;
    for (const auto& entry : code_to_char_) {
        if (has_code) break;
        has_code = text.find(entry.first) != std::string::npos;
    }
    if (has_code && HasHexSuffix(text)) return kNameEscaped;
    return kNamePlain;
}

DeviceNameResult DeviceNameCodec::Decode(const std::string& encoded) const {
    DeviceNameResult r;
    try {
        if (encoded.empty()) {
            r.status = kStatusEmpty;
            return r;
        }
        r.form = Classify(encoded);
        switch (r.form) {
            case kNamePlain:
                r.success = true;
                r.text = encoded;
                r.status = kStatusPlainDecode;
                return r;
            case kNameEscaped:
                r.text = UndoubleX(RestoreEscapes(RestoreDotsAndHyphens(StripCheckSuffix(encoded))));
                r.success = true;
                return r;
            case kNameDigit: {
                // The four closing characters are cut whatever they are; what is
                // left must still hold the prefix.
                std::string s = StripCheckSuffix(encoded);
                if (s.size() < 2) {
                    r.status = kStatusDigitTooShort;
                    return r;
                }
                r.text = UndoubleX(RestoreEscapes(RestoreDotsAndHyphens(s.substr(2))));
                r.success = true;
                return r;
            }
            case kNamePunycode:
            case kNamePunycodeTagged: {
                std::string whole = encoded;
                if (HasHexSuffix(encoded)) {
                    std::string body = encoded.substr(0, encoded.size() - 4);
                    std::string suffix = encoded.substr(encoded.size() - 4);
                    if (Crc16(body) == std::stoul(suffix, nullptr, 16)) whole = body;
                }
                std::string b = whole.substr(4);
                std::string utf8 = PunycodeToUtf8(b);
                if (utf8.empty()) {
                    r.status = kStatusPunycodeFailed;
                    return r;
                }
                if (r.form == kNamePunycodeTagged) {
                    std::size_t hyphens = 0;
                    for (char c : b) hyphens += c == '-' ? 1 : 0;
                    std::size_t p = b.rfind('-');
                    if (hyphens >= 2 && p >= 4 && utf8.size() >= 4 &&
                        utf8.compare(utf8.size() - 4, 4, b, p - 4, 4) == 0) {
                        utf8.erase(utf8.size() - 4);
                        r.status = kStatusTagRemoved;
                    } else {
                        r.status = kStatusNoTag;
                    }
                }
                r.text = UndoubleX(RestoreEscapes(RestoreDotsAndHyphens(utf8)));
                r.success = true;
                return r;
            }
            case kNameHex: {
                std::string s = HasHexSuffix(encoded) ? StripCheckSuffix(encoded) : encoded;
                r.text = UndoubleX(RestoreEscapes(DecodeHexRuns(s)));
                r.success = true;
                return r;
            }
            case kNameUnclassified:
                break;
        }
    } catch (const std::exception&) {
        // Nothing above should throw; a name that still does is not decodable.
    }
    r.success = false;
    r.text.clear();
    r.status = kStatusNotDecodable;
    return r;
}

std::string DeviceNameCodec::Escape(const std::u32string& name, bool hex_form) const {
    std::string out;
    bool after_hex_run = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t c = name[i];
        if (hex_form && (NeedsHex(c) || (after_hex_run && c < 0x80 && IsHex(static_cast<char>(c))))) {
            // A hex digit right after a run would lengthen the run: it joins it.
            std::string bytes = CodePointToUtf8(c);
            out += "xh";
            for (unsigned char b : bytes) {
                char two[3];
                std::snprintf(two, sizeof two, "%02x", b);  // NOLINT(cert-err33-c): one byte fits
                out += two;
            }
            after_hex_run = true;
            continue;
        }
        after_hex_run = false;
        if (c >= 0x80) {
            out += CodePointToUtf8(c);
            continue;
        }
        auto ch = static_cast<char>(c);
        auto code = char_to_code_.find(ch);
        if (code != char_to_code_.end()) {
            out += code->second;
        } else if (ch == 'x') {
            out += "xx";
        } else if (ch == '-' && !hex_form) {
            out += "xq";
        } else if (ch == '.' && !hex_form) {
            bool first = i == 0;
            bool next_breaks = i + 1 == name.size() || name[i + 1] == U'.' || name[i + 1] == U'-';
            out += first ? "x3." : next_breaks ? ".x3" : ".";
        } else {
            out += ch;
        }
    }
    return out;
}

DeviceNameResult DeviceNameCodec::EncodeAs(const std::u32string& name, const std::string& lowered,
                                           DeviceNameForm form) const {
    DeviceNameResult r;
    r.form = form;
    switch (form) {
        case kNamePlain:
            r.text = lowered;
            r.status = kStatusPlainEncode;
            break;
        case kNameEscaped:
            r.text = AppendCheckSuffix(Escape(name, false));
            break;
        case kNameDigit:
            r.text = AppendCheckSuffix("xd" + Escape(name, false));
            break;
        case kNameHex:
            r.text = AppendCheckSuffix(Escape(name, true));
            break;
        default: {
            std::u32string escaped = Utf8ToCodePoints(Escape(name, false));
            try {
                r.text = AppendCheckSuffix("xn--" +
                                           PunycodeEncode(std::vector<std::uint32_t>(escaped.begin(), escaped.end())));
            } catch (const std::exception&) {
                r.text.clear();
                r.status = kStatusPunycodeEncodeFailed;
                return r;
            }
            break;
        }
    }
    if (r.text.size() > 64) {
        r.status = kStatusTooLong + std::to_string(r.text.size()) + ")";
        r.text.clear();
        return r;
    }
    DeviceNameResult back = Decode(r.text);
    if (!back.success || back.text != lowered) {
        r.status = kStatusNoRoundTrip;
        r.text.clear();
        return r;
    }
    r.success = true;
    return r;
}

DeviceNameResult DeviceNameCodec::Encode(const std::string& name) const {
    if (name.empty()) {
        DeviceNameResult r;
        r.status = kStatusEmpty;
        return r;
    }
    std::string lowered = name;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::u32string points = Utf8ToCodePoints(lowered);

    DeviceNameForm form = kNamePlain;
    bool punycode = false, hex = false, special = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        char32_t c = points[i];
        punycode = punycode || NeedsPunycode(c);
        hex = hex || NeedsHex(c);
        if (c < 0x80 && char_to_code_.count(static_cast<char>(c)) != 0) special = true;
        if (i + 1 < points.size()) {
            char32_t d = points[i + 1];
            if ((c == U'.' && (d == U'.' || d == U'-')) || (c == U'-' && d == U'.')) special = true;
        }
    }
    char32_t first = points.front(), last = points.back();
    if (first == U'.' || first == U'-' || last == U'.' || last == U'-') special = true;
    if (punycode)
        form = kNamePunycode;
    else if (hex)
        form = kNameHex;
    else if (first >= U'0' && first <= U'9')
        form = kNameDigit;
    else if (special)
        form = kNameEscaped;

    DeviceNameResult r = EncodeAs(points, lowered, form);
    // A plain name that would read as an encoded one goes out escaped.
    if (!r.success && form == kNamePlain) r = EncodeAs(points, lowered, kNameEscaped);
    return r;
}
