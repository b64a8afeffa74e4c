#include "cli/commands/terminal_sheet.h"

#include <algorithm>

#include "catalogue/param_catalogue.h"

namespace cli {

platform::BoxResult TerminalSheet::ShowBox(platform::StopToken /*stop*/, const platform::BoxRequest& request) {
    if (request.buttons == platform::BoxButtons::YesNo) return platform::BoxResult::Yes;
    boxes_.push_back(request);
    return platform::BoxResult::Ok;
}

bool TerminalSheet::PrepareTable(platform::StopToken stop, const std::vector<std::string>& /*headings*/,
                                 const std::vector<int>& /*widths*/) {
    rows_.clear();
    unread_.clear();
    return !stop.stop_requested();
}

bool TerminalSheet::ShowTable(platform::StopToken stop, const std::vector<params::ShownRow>& rows) {
    rows_ = rows;
    unread_.assign(rows.size(), false);
    return !stop.stop_requested();
}

bool TerminalSheet::ShowReadValues(platform::StopToken stop, const std::vector<params::ReadRow>& rows) {
    const std::size_t count = std::min(rows.size(), rows_.size());
    for (std::size_t i = 0; i < count; ++i) {
        const params::ReadRow& row = rows[i];
        if (row.kind == params::ReadRow::Kind::Keep) continue;
        const std::string text = row.kind == params::ReadRow::Kind::Value ? row.text : std::string();
        if (!row.keepSetValue) rows_[i][SetValue] = text;
        rows_[i][CurrentValue] = text;
        unread_[i] = row.kind == params::ReadRow::Kind::Unread;
    }
    return !stop.stop_requested();
}

bool TerminalSheet::SetServiceRunning(platform::StopToken stop, bool /*running*/) { return !stop.stop_requested(); }

std::vector<std::string> TerminalSheet::Column(int column) const {
    std::vector<std::string> texts;
    texts.reserve(rows_.size());
    for (const params::ShownRow& row : rows_) texts.push_back(row[static_cast<std::size_t>(column)]);
    return texts;
}

void TerminalSheet::SetText(std::size_t row, int column, const std::string& text) {
    if (row < rows_.size()) rows_[row][static_cast<std::size_t>(column)] = text;
}

bool TerminalSheet::AnyRowUnread() const { return std::find(unread_.begin(), unread_.end(), true) != unread_.end(); }

std::string TerminalSheet::LastMessage() const { return boxes_.empty() ? std::string() : boxes_.back().text; }

}  // namespace cli
