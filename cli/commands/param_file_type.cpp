#include "cli/commands/param_file_type.h"

#include <array>
#include <mutex>

#include "params/transfer/param_file.h"
#include "params/param_table_model.h"

namespace cli {

namespace {

constexpr int kTableTypes = 6;

}  // namespace

std::size_t TableRowCount(int table_type) {
    static std::once_flag once;
    static std::array<std::size_t, kTableTypes> rows{};
    std::call_once(once, [] {
        for (int t = 1; t <= kTableTypes; ++t) {
            ParamTableModel model;
            model.SetModelMode(1);
            model.SetTableType(t);
            model.FillRows();
            rows[static_cast<std::size_t>(t - 1)] = model.GetRowCount();
        }
    });
    if (table_type < 1 || table_type > kTableTypes) return 0;
    return rows[static_cast<std::size_t>(table_type - 1)];
}

std::optional<std::size_t> ParamFileRows(const std::string& bytes) {
    for (std::size_t rows = 1; rows <= kMaxParamFileRows && rows * 8 + 4 <= bytes.size(); ++rows) {
        if (params::DecodeParamFile(bytes, rows)) return rows;
    }
    return std::nullopt;
}

std::string FamilyText(int table_type, Language l) {
    switch (table_type) {
        case 1:
            return Pick(l, "a digital I/O module", "数字量I/O模块");
        case 2:
            return Pick(l, "a mixed I/O module", "混合I/O模块");
        case 3:
            return Pick(l, "an encoder", "编码器");
        case 4:
        case 5:
        case 6:
            return Pick(l, "a motor drive", "电机驱动器");
        default:
            return Pick(l, "no known device", "未知设备");
    }
}

std::string FamiliesWithRows(std::size_t rows, Language l) {
    std::string families;
    for (int t = 1; t <= kTableTypes; ++t) {
        if (TableRowCount(t) != rows) continue;
        const std::string family = FamilyText(t, l);
        if (families.find(family) != std::string::npos) continue;
        if (!families.empty()) families += Pick(l, " or ", "或");
        families += family;
    }
    return families.empty() ? FamilyText(0, l) : families;
}

std::string FileTypeMismatch(std::size_t file_rows, int table_type, const std::string& device_type, Language l) {
    const std::size_t device_rows = TableRowCount(table_type);
    if (device_rows == file_rows) return {};
    return Pick(l, "the file is for ", "该文件是") + FamiliesWithRows(file_rows, l) + Pick(l, " (", "的参数文件（") +
           std::to_string(file_rows) + Pick(l, " parameters), not for ", " 个参数），不适用于 ") + device_type +
           Pick(l, ", ", "（") + FamilyText(table_type, l) + Pick(l, " (", "，") + std::to_string(device_rows) +
           Pick(l, " parameters): nothing sent", " 个参数）：未发送");
}

}  // namespace cli
