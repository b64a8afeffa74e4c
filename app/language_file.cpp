#include "app/language_file.h"

#include "platform/paths.h"
#include "platform/regular_file.h"

#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLanguageFileName = "language.cfg";

// Only the first line counts: a file whose first line is longer than this
// holds no choice.
constexpr std::size_t kReadLimit = 4096;

// Where the file is written: beside the program when that folder can be
// written, else in the user's configuration folder (created on demand).
fs::path WritePath(const LanguageFileLocation& where) {
    return platform::WritableFileBesideProgram(where.program_dir, where.user_config_dir, kLanguageFileName);
}

// Where the file is read: the written file; when that is the user's copy and
// it does not exist yet, a file shipped beside the program.
fs::path ReadPath(const LanguageFileLocation& where) {
    fs::path written = WritePath(where);
    std::error_code ec;
    if (written.parent_path() != where.program_dir && !fs::exists(written, ec)) {
        return where.program_dir / kLanguageFileName;
    }
    return written;
}

// Writes the two letters, replacing the file whole. A link in its place is
// replaced too, and the file it names stays as it was. A file that cannot be
// written is skipped silently, and so is anything in its place that is no
// regular file or link (a named pipe, a device, a folder), which stays as it
// is.
void WriteLetters(const fs::path& path, int language) {
    platform::ReplacingFileWriter out(path, platform::LinkInPlace::kReplace);
    if (!out.Open()) return;
    if (out.Write(language != 0 ? "en" : "zh")) (void)out.Commit();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<int> ParseLanguageFile(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text == "zh") return 0;
    if (text == "en") return 1;
    return std::nullopt;
}

LanguageFileRead ReadLanguageFile(const LanguageFileLocation& where) {
    // Read without ever waiting: a named pipe, a device or a folder in the
    // file's place counts as no file.
    if (const std::optional<std::string> text = platform::ReadRegularFile(ReadPath(where), kReadLimit)) {
        // An empty file reads as an empty line.
        std::optional<int> parsed = ParseLanguageFile(*text);
        if (text->size() == kReadLimit && text->find('\n') == std::string::npos) parsed.reset();
        if (parsed) return {*parsed, false};
        // Empty or other text: Chinese, and the file gets "zh".
        return {0, true};
    }

    // No file: the user's locale decides, and the file is created (where
    // something else stands in its place, that is left as it is).
    const std::string locale = where.locale ? where.locale() : std::string();
    return {locale.rfind("zh", 0) == 0 ? 0 : 1, true};
}

void WriteLanguageFile(const LanguageFileLocation& where, int language) { WriteLetters(WritePath(where), language); }

int AccessLanguageFile(const LanguageFileLocation& where, bool write, int language) {
    if (write) {
        WriteLanguageFile(where, language);
        return language;
    }
    const LanguageFileRead read = ReadLanguageFile(where);
    if (read.rewrite) WriteLanguageFile(where, read.language);
    return read.language;
}
