#include "chart/plot/geometry/date_ticks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <charconv>

namespace plot {

namespace {

constexpr std::int64_t kDay = 86400;

// Floor division and its remainder (0..d-1) for d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { return n / d - ((n % d != 0) && (n < 0)); }
std::int64_t FloorMod(std::int64_t n, std::int64_t d) { return n - FloorDiv(n, d) * d; }

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Days from 1970-01-01 to the automation epoch, 1899-12-30.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::int64_t MonthIndex(const CivilTime& c) { return c.year * 12 + (c.month - 1); }

}  // namespace

DateSeconds AutomationToSeconds(double value) {
    if (std::isnan(value)) value = 0;
    value = std::clamp(value, -kMaxAutomationDays, kMaxAutomationDays);
    // Before the epoch the fraction counts forward from the whole day.
    const double whole = std::trunc(value);
    const double linear = value >= 0 ? value : whole - (value - whole);
    return static_cast<DateSeconds>(std::llround(linear * double(kDay)));
}

double SecondsToAutomation(DateSeconds seconds) {
    const std::int64_t days = FloorDiv(seconds, kDay);
    const double fraction = double(FloorMod(seconds, kDay)) / double(kDay);
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

CivilTime CivilFromSeconds(DateSeconds seconds) {
    CivilTime c;
    const std::int64_t days = FloorDiv(seconds, kDay);
    const std::int64_t rest = FloorMod(seconds, kDay);
    CivilFromDays(days + kEpochDays, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest % 3600 / 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

DateSeconds SecondsFromCivil(const CivilTime& c) {
    // Months out of range carry into the year; the day counts from the 1st.
    const std::int64_t m = c.month - 1;
    const std::int64_t year = c.year + FloorDiv(m, 12);
    const int month = static_cast<int>(FloorMod(m, 12)) + 1;
    const std::int64_t days = DaysFromCivil(year, month, 1) + (c.day - 1) - kEpochDays;
    return days * kDay + std::int64_t(c.hour) * 3600 + std::int64_t(c.minute) * 60 + c.second;
}

int DaysInMonth(std::int64_t year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = FloorMod(year, 4) == 0 && (FloorMod(year, 100) != 0 || FloorMod(year, 400) == 0);
        return leap ? 29 : 28;
    }
    return days[std::clamp(month, 1, 12) - 1];
}

DateSeconds ShiftMonths(DateSeconds date, std::int64_t months) {
    CivilTime c = CivilFromSeconds(date);
    const std::int64_t m = c.month - 1 + months;
    c.year += FloorDiv(m, 12);
    c.month = static_cast<int>(FloorMod(m, 12)) + 1;
    c.day = std::min(c.day, DaysInMonth(c.year, c.month));
    return SecondsFromCivil(c);
}

DateSpacing ChooseDateSpacing(double wanted) {
    const double s = wanted, m = wanted / 60, h = wanted / 3600, d = wanted / 86400;
    if (s < 60) {
        if (s > 30) return {dtiMinutes, 1};
        if (s > 10) return {dtiSeconds, 30};
        if (s > 5) return {dtiSeconds, 10};
        if (s > 2) return {dtiSeconds, 5};
        return {dtiSeconds, 1};
    }
    if (m < 60) {
        if (m > 30) return {dtiHours, 1};
        if (m > 10) return {dtiMinutes, 30};
        if (m > 5) return {dtiMinutes, 10};
        if (m > 2) return {dtiMinutes, 5};
        return {dtiMinutes, 2};
    }
    if (h < 24) {
        if (h > 12) return {dtiDays, 1};
        if (h > 6) return {dtiHours, 12};
        if (h > 2) return {dtiHours, 6};
        return {dtiHours, 2};
    }
    if (d < 31) {
        if (d > 7) return {dtiMonths, 1};
        if (d > 2) return {dtiDays, 7};
        return {dtiDays, 2};
    }
    if (d < 365) {
        if (d > 186) return {dtiYears, 1};
        if (d > 124) return {dtiMonths, 6};
        if (d > 62) return {dtiMonths, 4};
        return {dtiMonths, 2};
    }
    const double years = std::isfinite(d) ? std::trunc(d) / 365 : double(INT_MAX);
    return {dtiYears, static_cast<int>(std::min(std::trunc(years) + 1, double(INT_MAX)))};
}

int MaxDateTicks(int start, int end, bool horizontal) {
    const int pixels = horizontal ? 60 : 20;
    const int n = std::abs((end - start) / pixels);
    return n == 0 ? 1 : n;
}

DateSeconds TickAtOrBefore(DateSeconds date, DateSeconds reference, DateSpacing spacing) {
    const std::int64_t k = std::max(spacing.multiplier, 1);
    const std::int64_t span = date - reference;
    switch (spacing.interval) {
        case dtiSeconds:
            return reference + span / k * k;
        case dtiMinutes:
            return reference + span / 60 / k * k * 60;
        case dtiHours:
            return reference + span / 3600 / k * k * 3600;
        case dtiDays:
            return reference + span / kDay / k * k * kDay;
        default: {
            // Whole months (or years) between the two calendar dates; when
            // the date lies earlier in its month (or year) than the
            // reference does, its last tick is one spacing earlier.
            const std::int64_t unit = spacing.interval == dtiMonths ? 1 : 12;
            const CivilTime d = CivilFromSeconds(date), r = CivilFromSeconds(reference);
            const std::int64_t n = unit == 1 ? MonthIndex(d) - MonthIndex(r) : d.year - r.year;
            DateSeconds tick = ShiftMonths(reference, unit * (n / k * k));
            if (span >= 0 && tick > date) tick = ShiftMonths(reference, unit * (n / k * k - k));
            return tick;
        }
    }
}

DateSeconds StepTick(DateSeconds tick, DateSeconds reference, DateSpacing spacing, int steps) {
    const std::int64_t k = std::int64_t(std::max(spacing.multiplier, 1)) * steps;
    switch (spacing.interval) {
        case dtiSeconds:
            return tick + k;
        case dtiMinutes:
            return tick + k * 60;
        case dtiHours:
            return tick + k * 3600;
        case dtiDays:
            return tick + k * kDay;
        default: {
            const std::int64_t months = spacing.interval == dtiMonths ? k : 12 * k;
            const std::int64_t n = MonthIndex(CivilFromSeconds(tick)) - MonthIndex(CivilFromSeconds(reference));
            return ShiftMonths(reference, n + months);
        }
    }
}

const char* AutomaticDateFormat(int interval) {
    switch (interval) {
        case dtiSeconds:
            return "%H:%M:%S";
        case dtiMinutes:
            return "%H:%M";
        case dtiHours:
            return "%H:00";
        case dtiDays:
            return "%d %b";
        case dtiMonths:
            return "%b %Y";
        default:
            return "%Y";
    }
}

std::string FormatDate(DateSeconds date, std::string_view format) {
    const CivilTime c = CivilFromSeconds(date);
    const std::int64_t days = FloorDiv(date, kDay);
    // 30 December 1899 was a Saturday.
    const int weekday = static_cast<int>(FloorMod(days + 6, 7));
    const std::int64_t yearDay = days + kEpochDays - DaysFromCivil(c.year, 1, 1) + 1;
    std::string out;
    // A number, with leading zeros up to `width` digits when padded.
    auto number = [&out](std::int64_t v, int width, bool pad) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        const std::string digits(text, end);
        const bool negative = v < 0;
        const int shown = int(digits.size()) - (negative ? 1 : 0);
        if (negative) out += '-';
        if (pad)
            for (int k = shown; k < width; ++k) out += '0';
        out.append(digits, negative ? 1 : 0, std::string::npos);
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        std::size_t j = i + 1;
        const bool noPad = format[j] == '#';
        if (noPad && j + 1 < format.size()) ++j;
        const bool pad = !noPad;
        switch (format[j]) {
            case 'a':
                out += kDayShort[weekday];
                break;
            case 'A':
                out += kDayLong[weekday];
                break;
            case 'b':
                out += kMonthShort[c.month - 1];
                break;
            case 'B':
                out += kMonthLong[c.month - 1];
                break;
            case 'd':
                number(c.day, 2, pad);
                break;
            case 'e':
                number(c.day, 0, false);
                break;
            case 'H':
                number(c.hour, 2, pad);
                break;
            case 'I':
                number(c.hour % 12 == 0 ? 12 : c.hour % 12, 2, pad);
                break;
            case 'j':
                number(yearDay, 3, pad);
                break;
            case 'm':
                number(c.month, 2, pad);
                break;
            case 'M':
                number(c.minute, 2, pad);
                break;
            case 'p':
                out += c.hour < 12 ? "AM" : "PM";
                break;
            case 'S':
                number(c.second, 2, pad);
                break;
            case 'w':
                number(weekday, 0, false);
                break;
            case 'y':
                number(FloorMod(c.year, 100), 2, pad);
                break;
            case 'Y':
                number(c.year, 0, false);
                break;
            case '%':
                out += '%';
                break;
            default:
                out.append(format.substr(i, j - i + 1));
                break;
        }
        i = j;
    }
    return out;
}

}  // namespace plot
