#include "cli/output/terminal_text.h"

#include <cstdint>

#include "cli/output/utf8_text.h"

namespace cli {

namespace {

constexpr const char* kHex = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

}  // namespace

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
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
