#pragma once

// The program's two languages. The numbers are the language index that the
// language file, the main window's language combo and the connection info
// of a debug window carry: 0 Chinese, 1 English.

enum class Language : int { Chinese = 0, English = 1 };

// From a language index: 1 is English, any other value Chinese.
constexpr Language LanguageFromIndex(int index) { return index == 1 ? Language::English : Language::Chinese; }
constexpr int LanguageIndexOf(Language language) { return static_cast<int>(language); }

// The text of a pair that exists in both languages.
constexpr const char* Pick(Language language, const char* english, const char* chinese) {
    return language == Language::English ? english : chinese;
}
