#pragma once

// The language file "language.cfg": two ASCII letters, "zh" or "en", without a
// line end. It lives beside the program; when that folder cannot be written,
// in the user's configuration folder. It is never waited on: only a regular
// file is read (also through a link) or replaced, and anything else in its
// place (a named pipe, a device, a folder) counts as no file and is left as
// it is. It is never written through a link: a link in its place is replaced
// by a file of the program's own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct LanguageFileLocation {
    std::filesystem::path program_dir;      // the folder of the executable
    std::filesystem::path user_config_dir;  // used when program_dir cannot be written
    std::function<std::string()> locale;    // the user's locale name ("zh-CN")
};

// Reads (write == false) or writes the language file and returns the
// LanguageIndex: 1 English, 0 Chinese. See the rules in the source. A read
// that finds no choice writes the language it returns.
int AccessLanguageFile(const LanguageFileLocation& where, bool write, int language);

// The two halves, for a caller that writes elsewhere than it reads (the main
// window writes as a file job, platform/file_jobs.h): what a read found, and
// whether the file should then be written with that language.
struct LanguageFileRead {
    int language = 0;
    bool rewrite = false;
};
LanguageFileRead ReadLanguageFile(const LanguageFileLocation& where);
// Replaces the file whole with the language's letters; a file that cannot
// be written is skipped silently.
void WriteLanguageFile(const LanguageFileLocation& where, int language);

// What the text of a language file says: 0 for "zh", 1 for "en", nothing for
// anything else. Only the first line counts; a UTF-8 byte order mark before
// the letters and blanks around them are allowed.
std::optional<int> ParseLanguageFile(std::string_view text);
