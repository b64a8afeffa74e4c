#pragma once

// The language file "language.cfg": two ASCII letters, "zh" or "en", without a
// line end. It lives beside the program; when that folder cannot be written,
// in the user's configuration folder.

#include <filesystem>
#include <functional>
#include <string>

struct LanguageFileLocation {
    std::filesystem::path program_dir;      // the folder of the executable
    std::filesystem::path user_config_dir;  // used when program_dir cannot be written
    std::function<std::string()> locale;    // the user's locale name ("zh-CN")
};

// Reads (write == false) or writes the language file and returns the
// LanguageIndex: 1 English, 0 Chinese. See the rules in the source.
int AccessLanguageFile(const LanguageFileLocation& where, bool write, int language);
