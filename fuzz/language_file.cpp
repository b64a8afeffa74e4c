// The language file's text as the program reads it at start-up. Only the
// first line counts, and only "zh" or "en" name a language.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/language_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<int> parsed = ParseLanguageFile(text);
    if (parsed && *parsed != 0 && *parsed != 1) std::abort();
    const std::string_view first_line = text.substr(0, text.find('\n'));
    if (ParseLanguageFile(first_line) != parsed) std::abort();
    // A language is named only by its two letters, whatever surrounds them.
    if (parsed && first_line.find(*parsed == 1 ? "en" : "zh") == std::string_view::npos) std::abort();
    return 0;
}
