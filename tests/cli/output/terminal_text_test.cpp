#include "cli/output/terminal_text.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(TerminalText, ControlCharactersBecomeVisibleEscapes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text\twith a tab", "plain text\twith a tab"},
        {"io\x1b]0;owned\x07\x1b[2J", "io\\x1b]0;owned\\x07\\x1b[2J"},
        {"line\r\nnext", "line\\x0d\\x0anext"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "31m",
         "c1 \\x9b31m"},
        {"back\\slash", "back\\\\slash"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"电机 é", "电机 é"},
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace cli
