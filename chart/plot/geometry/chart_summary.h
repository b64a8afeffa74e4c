#pragma once

// A chart told in words for the accessibility interface: its traces by name,
// the span of their horizontal values (time) and the range of their values,
// and the cursor's position.

#include "platform/language.h"

#include <optional>
#include <string>
#include <vector>

namespace plot {

struct ValueRange {
    double min = 0;
    double max = 0;
};

struct ChartSummary {
    // The traces' names in drawing order; a trace without a name is left out
    // and a name given twice is told once.
    std::vector<std::string> trace_names;
    // Empty while no trace holds a point.
    std::optional<ValueRange> time;
    std::optional<ValueRange> values;
};

// "Traces: A, B. Time 0 to 5000, values -1.5 to 20." in `language`.
std::string DescribeChart(const ChartSummary& summary, Language language);

// "Cursor at 250, value 3.5." in `language`; empty without a cursor.
std::string DescribeCursor(std::optional<double> x, std::optional<double> y, Language language);

// A value as the description writes it: up to six significant digits, no
// trailing zeros.
std::string ValueText(double value);

}  // namespace plot
