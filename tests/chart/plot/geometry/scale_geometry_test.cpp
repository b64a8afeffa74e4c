// Logarithmic and calendar arithmetic of the chart's axes: decade mapping,
// ticks and labels, ranges without a logarithm, scroll steps; date
// conversions, month shifts, spacing choice, ticks from a reference date,
// far dates and label formats.

#include "chart/plot/geometry/date_ticks.h"
#include "chart/plot/geometry/log_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace plot;

namespace {

AxisMapping Horizontal(double min, double max, int length = 300) { return {min, max, 0, length, true, false}; }

std::vector<double> LogTicks(double min, double max) {
    std::vector<double> ticks{LogFirstTick(min)};
    double next = 0;
    while (ticks.size() < 1000 && LogNextTick(ticks.back(), max, next)) ticks.push_back(next);
    return ticks;
}

DateSeconds Date(std::int64_t y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return SecondsFromCivil({y, m, d, hh, mm, ss});
}

}  // namespace

TEST(LogScale, DecadesLieAtEqualDistances) {
    for (double v : {1.0, 10.0, 100.0, 1000.0})
        EXPECT_EQ(LogValueToScreen(Horizontal(1, 1000), v), 100 * std::log10(v)) << v;
    // Vertical and inverted axes place the offset like the linear mapping.
    const AxisMapping vertical{1, 1000, 300, 0, false, false};
    EXPECT_EQ(LogValueToScreen(vertical, 10), 200);
    const AxisMapping inverted{1, 1000, 0, 300, true, true};
    EXPECT_EQ(LogValueToScreen(inverted, 10), 200);
    EXPECT_NEAR(LogScreenToValue(Horizontal(1, 1000), 200), 100, 1e-9);
    EXPECT_NEAR(LogScreenToValue(vertical, 200), 10, 1e-9);
    // A value of 0 or below (or NaN) lies beyond the low end, never on the axis.
    for (double v : {0.0, -5.0, std::nan("")}) EXPECT_LE(LogValueToScreen(Horizontal(1, 1000), v), -(1 << 27)) << v;
}

TEST(LogScale, RangesWithoutALogarithmShowEverythingInTheMiddle) {
    struct Case {
        double min, max;
    };
    for (const Case c :
         {Case{0, 1000}, Case{-10, 10}, Case{-100, -1}, Case{5, 5}, Case{1, std::numeric_limits<double>::infinity()}}) {
        const AxisMapping m = Horizontal(c.min, c.max);
        EXPECT_EQ(LogValueToScreen(m, 10), 150) << c.min << " " << c.max;
        EXPECT_EQ(LogScreenToValue(m, 42), c.min);
    }
}

TEST(LogScale, TicksAreTheDecadesInsideTheRange) {
    EXPECT_EQ(LogTicks(0.05, 50), (std::vector<double>{0.1, 1, 10}));
    EXPECT_EQ(LogTicks(50, 100000), (std::vector<double>{10, 100, 1000, 10000, 100000}));
    EXPECT_EQ(LogTicks(1, 1), (std::vector<double>{1}));
    EXPECT_EQ(LogFirstTick(1e-7), 1e-7);
    // Far decades stay exact, and the top of the double range ends the walk.
    const std::vector<double> far = LogTicks(1e-300, 1e300);
    ASSERT_EQ(far.size(), 601u);
    EXPECT_EQ(far[300], 1.0);
    EXPECT_EQ(far.back(), 1e300);
    EXPECT_EQ(LogTicks(1e300, std::numeric_limits<double>::max()).size(), 9u);
    // No logarithm, no walk: the loop that never ended at 0.
    double next = 0;
    EXPECT_EQ(LogFirstTick(0), 0);
    EXPECT_EQ(LogFirstTick(-3), 0);
    EXPECT_FALSE(LogNextTick(0, 100, next));
    EXPECT_FALSE(LogNextTick(-1, 100, next));
}

TEST(LogScale, LabelsCarryTheDecimalsOfTheirDecade) {
    struct Case {
        double value;
        const char* label;
    };
    for (const Case c : {Case{0.01, "0.01"}, Case{0.1, "0.1"}, Case{1, "1"}, Case{1000, "1000"}, Case{1e-5, "0.00001"},
                         Case{0, ""}, Case{-10, ""}})
        EXPECT_EQ(LogTickLabel(c.value), c.label) << c.value;
    EXPECT_EQ(LogTickLabel(1e-300).size(), 22u);  // 20 decimals at most
}

TEST(LogScale, ScrollStepsMultiplyTheRange) {
    // Series over 1..10000 shown as 1..10: F = 10^0.1, forty steps.
    int steps = 0, current = 0;
    LogScrollbarSteps(1, 10, 1, 10000, steps, current);
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(current, 0);
    LogScrollbarSteps(150, 1500, 1, 10000, steps, current);
    EXPECT_EQ(current, 21);  // 21.76 steps above the series' start, truncated
    EXPECT_NEAR(std::pow(LogScrollFactor(1, 10), 10), 10, 1e-9);
    struct Case {
        double min, max, s0, s1;
    };
    for (const Case c :
         {Case{1, 1, 1, 100}, Case{1, 10, 5, 5}, Case{1, 10, 0, 100}, Case{1, 10, -1, 100}, Case{0, 10, 1, 100}}) {
        LogScrollbarSteps(c.min, c.max, c.s0, c.s1, steps, current);
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(current, 1);
    }
}

TEST(DateTicks, AutomationDatesAndCivilTime) {
    EXPECT_EQ(AutomationToSeconds(0), 0);
    EXPECT_EQ(CivilFromSeconds(0), (CivilTime{1899, 12, 30, 0, 0, 0}));
    // 1 January 2000 is day 36526; -1.25 is 29 December 1899, 06:00.
    EXPECT_EQ(CivilFromSeconds(AutomationToSeconds(36526.5)), (CivilTime{2000, 1, 1, 12, 0, 0}));
    EXPECT_EQ(CivilFromSeconds(AutomationToSeconds(-1.25)), (CivilTime{1899, 12, 29, 6, 0, 0}));
    for (double v : {-1.25, -700000.75, 0.0, 36526.5, 2958465.0})
        EXPECT_DOUBLE_EQ(SecondsToAutomation(AutomationToSeconds(v)), v);
    // Far dates (outside 1932..2068, where seconds in 32 bits overflowed).
    for (const CivilTime c : {CivilTime{1600, 2, 29, 23, 59, 59}, CivilTime{9999, 12, 31, 0, 0, 0},
                              CivilTime{100, 1, 1, 0, 0, 0}, CivilTime{-4000, 3, 1, 1, 2, 3}})
        EXPECT_EQ(CivilFromSeconds(SecondsFromCivil(c)), c) << c.year;
    EXPECT_EQ(CivilFromSeconds(AutomationToSeconds(std::nan(""))), (CivilTime{1899, 12, 30, 0, 0, 0}));
    EXPECT_EQ(AutomationToSeconds(1e300), AutomationToSeconds(kMaxAutomationDays));
}

TEST(DateTicks, MonthShiftsKeepTheDayOrTakeTheMonthsLast) {
    struct Case {
        DateSeconds from;
        int months;
        DateSeconds to;
    };
    for (const Case c : {
             Case{Date(2000, 1, 15), -1, Date(1999, 12, 15)},
             Case{Date(2000, 1, 15), 13, Date(2001, 2, 15)},
             Case{Date(2000, 1, 31, 7, 30), 1, Date(2000, 2, 29, 7, 30)},
             Case{Date(2001, 1, 31), 1, Date(2001, 2, 28)},
             Case{Date(2000, 3, 31), -12 * 400 - 1, Date(1600, 2, 29)},
             Case{Date(2000, 5, 31), 1, Date(2000, 6, 30)},
             Case{Date(2000, 1, 1), -24, Date(1998, 1, 1)},
         })
        EXPECT_EQ(ShiftMonths(c.from, c.months), c.to) << c.months;
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
}

TEST(DateTicks, SpacingFollowsTheWantedDistance) {
    struct Case {
        double seconds;
        DateSpacing spacing;
    };
    const double minute = 60, hour = 3600, day = 86400;
    for (const Case c : {
             Case{1, {dtiSeconds, 1}},
             Case{6, {dtiSeconds, 10}},  // one minute over 600 pixels
             Case{20, {dtiSeconds, 30}},
             Case{45, {dtiMinutes, 1}},
             Case{3 * minute, {dtiMinutes, 5}},
             Case{45 * minute, {dtiHours, 1}},
             Case{2.4 * hour, {dtiHours, 6}},  // one day over 600 pixels
             Case{13 * hour, {dtiDays, 1}},
             Case{1.5 * day, {dtiDays, 2}},
             Case{5 * day, {dtiDays, 7}},
             Case{10 * day, {dtiMonths, 1}},
             Case{100 * day, {dtiMonths, 4}},
             Case{150 * day, {dtiMonths, 6}},
             Case{200 * day, {dtiYears, 1}},
             Case{365.2 * day, {dtiYears, 2}},  // ten years over 600 pixels
             Case{1e6 * day, {dtiYears, 2740}},
         })
        EXPECT_EQ(ChooseDateSpacing(c.seconds), c.spacing) << c.seconds;
    EXPECT_EQ(MaxDateTicks(0, 600, true), 10);
    EXPECT_EQ(MaxDateTicks(300, 0, false), 15);
    EXPECT_EQ(MaxDateTicks(0, 30, true), 1);
}

TEST(DateTicks, TicksCountFromTheReference) {
    struct Case {
        DateSeconds date;
        DateSpacing spacing;
        DateSeconds tick;
        DateSeconds reference = Date(2000, 1, 1);
    };
    for (const Case c : {
             Case{Date(2000, 1, 10, 12), {dtiDays, 7}, Date(2000, 1, 8)},
             Case{Date(2000, 1, 1, 10, 17, 43), {dtiSeconds, 10}, Date(2000, 1, 1, 10, 17, 40)},
             Case{Date(2000, 1, 1, 10, 17, 43), {dtiMinutes, 5}, Date(2000, 1, 1, 10, 15)},
             Case{Date(2000, 1, 3, 10, 17), {dtiHours, 6}, Date(2000, 1, 3, 6)},
             Case{Date(2000, 8, 20), {dtiMonths, 4}, Date(2000, 5, 1)},
             Case{Date(2013, 8, 20), {dtiYears, 2}, Date(2012, 1, 1)},
             // Before the reference the count truncates towards it.
             Case{Date(1999, 12, 20), {dtiDays, 7}, Date(1999, 12, 25)},
             Case{Date(1995, 6, 1), {dtiYears, 2}, Date(1996, 1, 1)},
             // Whole calendar months from a reference later in the month.
             Case{Date(2000, 3, 10), {dtiMonths, 1}, Date(2000, 2, 29), Date(2000, 1, 31)},
             Case{Date(2000, 3, 31), {dtiMonths, 1}, Date(2000, 3, 31), Date(2000, 1, 31)},
             Case{Date(2003, 2, 1), {dtiYears, 1}, Date(2002, 6, 15), Date(2000, 6, 15)},
             // Far from the reference: 64-bit seconds.
             Case{Date(2100, 3, 5, 1, 2, 3), {dtiSeconds, 1}, Date(2100, 3, 5, 1, 2, 3)},
             Case{Date(1800, 3, 5, 1, 2, 3), {dtiMinutes, 1}, Date(1800, 3, 5, 1, 3)},
         })
        EXPECT_EQ(TickAtOrBefore(c.date, c.reference, c.spacing), c.tick) << FormatDate(c.date, "%Y-%m-%d %H:%M:%S");
    // Monthly ticks from the 31st come back to the 31st after a short month.
    const DateSeconds ref31 = Date(2000, 1, 31);
    DateSeconds t = ref31;
    std::vector<DateSeconds> ticks;
    for (int i = 0; i < 3; ++i) ticks.push_back(t = StepTick(t, ref31, {dtiMonths, 1}, 1));
    EXPECT_EQ(ticks, (std::vector<DateSeconds>{Date(2000, 2, 29), Date(2000, 3, 31), Date(2000, 4, 30)}));
    const DateSeconds ref = Date(2000, 1, 1);
    EXPECT_EQ(StepTick(Date(2000, 3, 1), ref, {dtiMonths, 1}, -1), Date(2000, 2, 1));
    EXPECT_EQ(StepTick(Date(2000, 1, 1), ref, {dtiYears, 2}, 1), Date(2002, 1, 1));
    EXPECT_EQ(StepTick(Date(2000, 1, 1), ref, {dtiHours, 12}, 1), Date(2000, 1, 1, 12));
}

TEST(DateTicks, LabelFormats) {
    const DateSeconds d = Date(2026, 3, 7, 14, 5, 9);
    struct Case {
        const char* format;
        const char* text;
    };
    for (const Case c :
         {Case{AutomaticDateFormat(dtiSeconds), "14:05:09"}, Case{AutomaticDateFormat(dtiMinutes), "14:05"},
          Case{AutomaticDateFormat(dtiHours), "14:00"}, Case{AutomaticDateFormat(dtiDays), "07 Mar"},
          Case{AutomaticDateFormat(dtiMonths), "Mar 2026"}, Case{AutomaticDateFormat(dtiYears), "2026"},
          Case{"%a %A %B %#d %j %I%p %y %w %% %Q", "Sat Saturday March 7 066 02PM 26 6 % %Q"}, Case{"100%", "100%"}})
        EXPECT_EQ(FormatDate(d, c.format), c.text) << c.format;
    EXPECT_EQ(FormatDate(Date(12000, 1, 1), "%Y"), "12000");
}
