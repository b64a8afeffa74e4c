#pragma once

// How UTF-8 text is measured, in one place: the length of one sequence and
// the columns a text takes on a terminal.

#include <cstddef>
#include <string_view>

namespace cli {

// The length of the valid UTF-8 sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF); 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Columns of a text: a three- or four-byte sequence (CJK) takes two, any
// other sequence or stray byte one.
std::size_t TextWidth(std::string_view text);

}  // namespace cli
