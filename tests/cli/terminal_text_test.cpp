// Text from a device or a file as it reaches a terminal: every control
// character, and every byte that is not UTF-8, as a visible escape.

#include <gtest/gtest.h>

#include "cli/output/output.h"
#include "cli/output/terminal_text.h"

namespace {

TEST(TerminalText, ControlCharactersBecomeVisibleEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text 1.0.3", "plain text 1.0.3"},
        {"tab\tstays", "tab\tstays"},
        {"io\x1b]0;owned\a\x1b[2J", "io\\x1b]0;owned\\x07\\x1b[2J"},
        {"TALOS\x1b[31mRED", "TALOS\\x1b[31mRED"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"line\r\nbreak", "line\\x0d\\x0abreak"},
        {"del\x7f", "del\\x7f"},
        // C1 controls: CSI (U+009B) and the first and last of the range.
        {"\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
        // Right after the C1 range: a no-break space and a letter stay.
        {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        {"站名 ✓ 😀", "站名 ✓ 😀"},
        // Not UTF-8: a lone C1 byte (8-bit CSI), a cut sequence, an overlong
        // form, a surrogate, a lead byte at the end.
        {"\x9b"
         "2J",
         "\\x9b2J"},
        {"\xe7\xab", "\\xe7\\xab"},
        {"\xc0\x9b", "\\xc0\\x9b"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"end\xf0", "end\\xf0"},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(cli::TerminalText(raw), shown) << shown;
}

TEST(TerminalText, ATableEscapesItsCellsAndAlignsTheEscapedText) {
    const std::string table = cli::TableText({{"a\x1b[2J", "x"}, {"bb", "y"}});
    EXPECT_EQ(table, "a\\x1b[2J  x\nbb        y\n");
}

}  // namespace
