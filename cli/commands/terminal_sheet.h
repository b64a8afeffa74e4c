#pragma once

// The parameter table of a command-line run: the ParamSheet that the
// parameter page implements on its grid, kept in memory instead. Questions
// were answered before the run began (--yes or the terminal), so every
// question box is answered Yes; the other boxes are kept, the last one is
// the result the page would show.

#include <string>
#include <vector>

#include "params/transfer/param_transfer.h"

namespace cli {

class TerminalSheet : public params::ParamSheet {
public:
    platform::BoxResult ShowBox(platform::StopToken stop, const platform::BoxRequest& request) override;
    bool PrepareTable(platform::StopToken stop, const std::vector<std::string>& headings,
                      const std::vector<int>& widths) override;
    bool ShowTable(platform::StopToken stop, const std::vector<params::ShownRow>& rows) override;
    bool ShowReadValues(platform::StopToken stop, const std::vector<params::ReadRow>& rows) override;
    bool SetServiceRunning(platform::StopToken stop, bool running) override;

    const std::vector<params::ShownRow>& Rows() const { return rows_; }
    // The texts of one column (ParamColumn), one per row.
    std::vector<std::string> Column(int column) const;
    void SetText(std::size_t row, int column, const std::string& text);
    bool AnyRowUnread() const;
    // The text of the last box that was no question; empty when none.
    std::string LastMessage() const;

private:
    std::vector<params::ShownRow> rows_;
    std::vector<bool> unread_;
    std::vector<platform::BoxRequest> boxes_;
};

}  // namespace cli
