#pragma once

// The progress line on a terminal's standard error: drawn over itself, and
// cleared before a result is written, so that results never mix with it.

#include <cstddef>
#include <ostream>
#include <string>

namespace cli {

class ProgressDrawer {
public:
    explicit ProgressDrawer(std::ostream& err) : err_(err) {}
    // Draws the line ("\r" first) over the last one.
    void Draw(const std::string& line) {
        err_ << line << std::flush;
        drawn_ = line.size();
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
    std::size_t drawn_ = 0;  // the length of the line on the terminal
};

}  // namespace cli
