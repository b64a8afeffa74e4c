#include "grid/state/column_state_settings.h"

#include "grid/state/column_state_file.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <system_error>

namespace {

using grid::state::ColumnStateFileSections;

// Column layouts take a few kilobytes; a larger file is not taken.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

// The sections of the file: none when it does not exist; nothing when it
// cannot be read, is no regular file, or is too large. For a change
// (LinkInPlace::kReplace), a link in the file's place counts as no file:
// the change replaces the link, and what it names is never read.
std::optional<ColumnStateFileSections> Load(const std::filesystem::path& file,
                                            platform::LinkInPlace links = platform::LinkInPlace::kFollow) {
    const std::optional<std::string> text = platform::ReadRegularFile(file, kMaxFileBytes + 1, links);
    if (!text) {
        if (errno == ENOENT) return ColumnStateFileSections{};
        return std::nullopt;
    }
    if (text->size() > kMaxFileBytes) return std::nullopt;
    return grid::state::ParseColumnStateFile(*text);
}

// Loads the file, applies the change and writes it back whole; false when any
// step failed (the file then stays as it was). A link in the file's place is
// replaced by a file of the program's own holding the change alone, and the
// file it names stays as it was.
bool Change(const std::filesystem::path& file, const std::function<void(ColumnStateFileSections&)>& change) {
    std::optional<ColumnStateFileSections> sections = Load(file, platform::LinkInPlace::kReplace);
    if (!sections) return false;
    change(*sections);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    platform::ReplacingFileWriter writer(file, platform::LinkInPlace::kReplace);
    return writer.Open() && writer.Write(grid::state::FormatColumnStateFile(*sections)) && writer.Commit();
}

}  // namespace

std::filesystem::path CColumnStateSectionWinApp::DefaultFile() { return platform::UserConfigDir() / "columns.ini"; }

CColumnStateSectionWinApp::CColumnStateSectionWinApp(const std::string& viewName)
    : CColumnStateSectionWinApp(viewName, DefaultFile()) {}

CColumnStateSectionWinApp::CColumnStateSectionWinApp(const std::string& viewName, std::filesystem::path file)
    : CColumnStateSectionProfiles(viewName), file_(std::move(file)) {}

CColumnStateSectionWinApp::~CColumnStateSectionWinApp() = default;

std::string CColumnStateSectionWinApp::ReadSetting(const std::string& section, const std::string& name,
                                                   const std::string& defaultValue) {
    const std::optional<ColumnStateFileSections> sections = Load(file_);
    if (!sections) return defaultValue;
    const std::string* value = grid::state::FindColumnStateValue(*sections, section, name);
    return value ? *value : defaultValue;
}

void CColumnStateSectionWinApp::WriteSetting(const std::string& section, const std::string& name,
                                             const std::string& value) {
    if (!Change(file_,
                [&](ColumnStateFileSections& s) { grid::state::SetColumnStateValue(s, section, name, value); })) {
        write_ok_ = false;
    }
}

void CColumnStateSectionWinApp::RemoveSection(const std::string& section) {
    if (!Change(file_, [&](ColumnStateFileSections& s) { grid::state::RemoveColumnStateSection(s, section); })) {
        write_ok_ = false;
    }
}
