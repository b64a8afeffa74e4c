#pragma once

// Calendar arithmetic of the date-time axis. Axis values are automation
// dates: days since 30 December 1899, the fraction the time of day (before
// that day the whole days count down while the time still counts up:
// -1.25 is 29 December 1899, 06:00). Here they become whole seconds on a
// straight time line (64-bit, so far dates do not overflow), ticks are
// counted from a reference date, and month steps keep the day of the month
// where the target month has it and take the month's last day otherwise.

#include <cstdint>
#include <string>
#include <string_view>

namespace plot {

// Seconds since 30 December 1899, 00:00.
using DateSeconds = std::int64_t;

// Units of the tick spacing.
enum DateTimeTickInterval : int {
    dtiSeconds = 0,
    dtiMinutes = 1,
    dtiHours = 2,
    dtiDays = 3,
    dtiMonths = 4,
    dtiYears = 5,
};

struct DateSpacing {
    int interval = dtiDays;
    int multiplier = 1;
    friend bool operator==(const DateSpacing&, const DateSpacing&) = default;
};

struct CivilTime {
    std::int64_t year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// Automation dates are taken within this many days of the epoch (about
// 270,000 years); values beyond it (and NaN, as 0) are brought inside.
inline constexpr double kMaxAutomationDays = 1e8;

// An automation date as seconds on the time line, rounded to the nearest
// second, and back.
DateSeconds AutomationToSeconds(double value);
double SecondsToAutomation(DateSeconds seconds);

CivilTime CivilFromSeconds(DateSeconds seconds);
// Fields out of their range carry over (day 0 is the last day of the
// month before).
DateSeconds SecondsFromCivil(const CivilTime& civil);
int DaysInMonth(std::int64_t year, int month);

// The date `months` months later (earlier when negative) at the same time
// of day; the day is clamped to the length of the target month.
DateSeconds ShiftMonths(DateSeconds date, std::int64_t months);

// The spacing for a wanted distance between ticks in seconds: the first
// row of the axis's table whose condition holds (6 s gives 10 seconds,
// 2.4 hours gives 6 hours, 365.2 days gives 2 years).
DateSpacing ChooseDateSpacing(double wantedSeconds);
// How many ticks fit: the axis length over 60 pixels (horizontal) or 20
// (vertical), at least 1.
int MaxDateTicks(int start, int end, bool horizontal);

// The tick at or before the date counted in whole spacings from the
// reference (before the reference the count truncates towards it, so the
// tick then lies at or after the date). Month and year ticks count whole
// calendar months: from a reference on the 31st, the tick for 10 March is
// 29 February, not 31 March.
DateSeconds TickAtOrBefore(DateSeconds date, DateSeconds reference, DateSpacing spacing);
// The tick `steps` spacings after (before, when negative) a tick. Month and
// year steps count from the reference, so a reference day that a short
// month lacks comes back in the months that have it.
DateSeconds StepTick(DateSeconds tick, DateSeconds reference, DateSpacing spacing, int steps);

// The label format of an interval: "%H:%M:%S", "%H:%M", "%H:00", "%d %b",
// "%b %Y", "%Y".
const char* AutomaticDateFormat(int interval);

// The date written by a strftime-style format: %a %A %b %B (English
// names), %d %e %H %I %j %m %M %p %S %w %y %Y and %%; a '#' after the '%'
// drops leading zeros; any other code is written as it stands.
std::string FormatDate(DateSeconds date, std::string_view format);

}  // namespace plot
