#pragma once

// The progress line on a terminal's standard error: drawn over itself, and
// cleared before a result is written, so that results never mix with it.

#include <cstddef>
#include <ostream>
#include <string>

#include "cli/output/utf8_text.h"

namespace cli {

class ProgressDrawer {
public:
    explicit ProgressDrawer(std::ostream& err) : err_(err) {}
    // Draws the line ("\r" first) over the last one.
    void Draw(const std::string& line) {
        err_ << line << std::flush;
        const std::size_t start = line.rfind('\r');
        drawn_ = TextWidth(std::string_view(line).substr(start == std::string::npos ? 0 : start + 1));
    }
    // Blanks the line, for a result to be written in its place.
    void Clear() {
        if (drawn_ > 0) err_ << "\r" << std::string(drawn_, ' ') << "\r" << std::flush;
        drawn_ = 0;
    }
    // Leaves the last line standing, above what follows.
    void Keep() {
        if (drawn_ > 0) err_ << "\n";
        drawn_ = 0;
    }

private:
    std::ostream& err_;
    std::size_t drawn_ = 0;  // the columns the line takes on the terminal
};

}  // namespace cli
