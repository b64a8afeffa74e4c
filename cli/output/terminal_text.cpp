#include "cli/output/terminal_text.h"

#include <cstdint>

namespace cli {

namespace {

constexpr const char* kHex = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the valid UTF-8 sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF); 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;   // no overlong form
        if (first == 0xED) high = 0x9F;  // no surrogate
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;   // no overlong form
        if (first == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    if (length == 0 || at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        const auto first = static_cast<unsigned char>(text[at]);
        if (length == 0) {
            AppendByteEscape(out, first);
            ++at;
            continue;
        }
        if (length == 1 && ((first < 0x20 && first != '\t') || first == 0x7F)) {
            AppendByteEscape(out, first);
        } else if (length == 2 && first == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            // A C1 control: U+0080 to U+009F.
            const auto code = static_cast<unsigned char>(text[at + 1]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

}  // namespace cli
