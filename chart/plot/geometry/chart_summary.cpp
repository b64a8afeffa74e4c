#include "chart/plot/geometry/chart_summary.h"

#include <algorithm>
#include <cstdio>

namespace plot {

std::string ValueText(double value) {
    char buffer[32];
    (void)std::snprintf(buffer, sizeof buffer, "%.6g", value == 0 ? 0.0 : value);
    return buffer;
}

std::string DescribeChart(const ChartSummary& summary, Language language) {
    std::vector<std::string> names;
    for (const std::string& name : summary.trace_names)
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    std::string text;
    if (names.empty()) {
        text = Pick(language, "No traces.", "无曲线。");
    } else {
        text = Pick(language, "Traces: ", "曲线：");
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) text += Pick(language, ", ", "、");
            text += names[i];
        }
        text += Pick(language, ".", "。");
    }
    if (!summary.time || !summary.values) return text + Pick(language, " No data.", "无数据。");
    text += Pick(language, " Time ", "时间 ") + ValueText(summary.time->min) + Pick(language, " to ", " 至 ") +
            ValueText(summary.time->max);
    text += Pick(language, ", values ", "，数值 ") + ValueText(summary.values->min) + Pick(language, " to ", " 至 ") +
            ValueText(summary.values->max);
    return text + Pick(language, ".", "。");
}

std::string DescribeCursor(std::optional<double> x, std::optional<double> y, Language language) {
    if (!x) return {};
    std::string text = Pick(language, "Cursor at ", "光标位于 ") + ValueText(*x);
    if (y) text += Pick(language, ", value ", "，数值 ") + ValueText(*y);
    return text + Pick(language, ".", "。");
}

}  // namespace plot
