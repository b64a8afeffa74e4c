#pragma once

// Reading a date-time cell's text: the parse locale's own forms first, then a
// fixed set of numeric forms. A text that does not parse stands for 1 January
// 1970 00:00:00; a time alone lies on 30 December 1899, the day that the zero
// date value stands for.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace grid {

// Flags of the parse: keep only the date or only the time of the value.
inline constexpr std::uint32_t kParseTimeOnly = 0x1;
inline constexpr std::uint32_t kParseDateOnly = 0x2;

// The value of a text that does not parse.
QDateTime DateTimeEpoch();

// The text as a date and time with the flags and the locale; false (and the
// epoch) when it does not parse.
bool ParseDateTimeText(const QString& text, std::uint32_t flags, const QLocale& locale, QDateTime& value);

}  // namespace grid
