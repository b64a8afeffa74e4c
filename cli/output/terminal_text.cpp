#include "cli/output/terminal_text.h"

#include <cstdint>

namespace cli {

namespace {

void Escape(std::string& out, unsigned value) {
    constexpr const char* kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
}

// The length of the UTF-8 sequence at the start of `text`; 0 when invalid.
std::size_t SequenceLength(std::string_view text) {
    const auto first = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (first < 0x80) return 1;
    if (first >= 0xC2 && first <= 0xDF) length = 2;
    if (first >= 0xE0 && first <= 0xEF) length = 3;
    if (first >= 0xF0 && first <= 0xF4) length = 4;
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        if (length == 0) {
            Escape(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        if (length == 1) {
            const auto c = static_cast<unsigned char>(text[0]);
            if ((c < 0x20 && c != '\t') || c == 0x7F || c == '\\') {
                if (c == '\\') {
                    out += "\\\\";
                } else {
                    Escape(out, c);
                }
            } else {
                out += static_cast<char>(c);
            }
        } else if (length == 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
                   static_cast<unsigned char>(text[1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls.
            Escape(out, static_cast<unsigned char>(text[1]));
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace cli
