// Invariants and spot checks of the motor-driver parameter tables
// (TableTypes 4, 5 and 6).

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/param_catalogue.h"
#include "tests/catalogue/shared_catalogue.h"

namespace {

using test_support::Catalogue;

const ParamTable& Table(int tableType) { return Catalogue().ParamTables.at(static_cast<size_t>(tableType + 1)); }

const RowKindSet& Kinds(int tableType) { return Catalogue().RowKinds.Types.at(static_cast<size_t>(tableType - 1)); }

const CatalogueRow& Row(int tableType, int row) { return Table(tableType).at(static_cast<size_t>(row)); }

int CountRows(const ParamTable& table) {
    int n = 0;
    while (n < kParamTableRows && !table[static_cast<size_t>(n)][PN].empty()) {
        ++n;
    }
    return n;
}

std::optional<long long> ToNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

long long TableNumber(const std::string& text) {
    const auto value = ToNumber(text);
    EXPECT_TRUE(value.has_value()) << "not a decimal number: \"" << text << "\"";
    return value.value_or(0);
}

// Editor kinds that a row may name: free input or one of the 26 value kinds.
const std::set<std::string> kKnownKinds = {
    "edit_style",
    "io_filter",
    "io_hold",
    "enc_switch_status",
    "enc_hyst",
    "enc_bw",
    "enc_rot_dir",
    "enc_calibrator",
    "enc_auto_cal_freq",
    "chart_show_or_hide",
    "chart_y_axis_scaling",
    "chart_y_axis_offset",
    "invert_signal",
    "switch_status",
    "contact_type",
    "reset_type",
    "direction_control",
    "origin_switch_position",
    "origin_edge_detection",
    "program_step_mode",
    "ai_hold",
    "di1_func",
    "do1_func",
    "probe1_trig_mode",
    "probe1_trig_source",
    "probe1_trig_edge",
    "motor_break_cfg",
};

// Number of options of the value kinds that the motor tables name; an option
// row writes the option's position, so its range must lie inside the list.
const std::map<std::string, int> kOptionCounts = {
    {"invert_signal", 2},     {"switch_status", 2},      {"contact_type", 2},     {"reset_type", 3},
    {"direction_control", 2}, {"program_step_mode", 2},  {"di1_func", 2},         {"do1_func", 2},
    {"probe1_trig_mode", 2},  {"probe1_trig_source", 2}, {"probe1_trig_edge", 3}, {"motor_break_cfg", 2},
};

const std::set<std::string> kEffectiveModes = {
    "立即生效;Take Effect Immediately",
    "下次使能生效;Next enable takes effect",
    "下次使能生效;Next enable takes effect.",
    "重启生效;Takes effect after reboot.",
};

constexpr const char* kModifyDirectly = "直接修改;Modify Directly";

const std::set<int> kReservedRows45 = {10, 11, 25, 47, 56, 57, 58, 59};

struct TableCase {
    int tableType;
    int rowCount;
    std::set<int> readOnlyRows;
    std::set<std::string> namedKinds;  // value kinds other than "edit_style"
    int programBlockFirstRow;
    int programBlockFirstPn;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << "TableType " << c.tableType; }

const TableCase kCases[] = {
    {4,
     113,
     kReservedRows45,
     {"switch_status", "invert_signal", "contact_type", "reset_type", "direction_control", "program_step_mode"},
     65,
     140},
    {5,
     113,
     kReservedRows45,
     {"switch_status", "invert_signal", "contact_type", "reset_type", "direction_control", "program_step_mode"},
     65,
     140},
    {6,
     104,
     {},
     {"invert_signal", "di1_func", "do1_func", "probe1_trig_mode", "probe1_trig_source", "probe1_trig_edge",
      "motor_break_cfg", "switch_status", "contact_type", "direction_control", "program_step_mode"},
     56,
     308},
};

class MotorTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(MotorTable, RowCountAndEmptyTail) {
    const TableCase& c = GetParam();
    const ParamTable& table = Table(c.tableType);
    EXPECT_EQ(CountRows(table), c.rowCount);
    for (int r = c.rowCount; r < kParamTableRows; ++r) {
        for (const std::string& cell : table[static_cast<size_t>(r)]) {
            ASSERT_TRUE(cell.empty()) << "row " << r;
        }
        ASSERT_TRUE(Kinds(c.tableType).EditorKinds[static_cast<size_t>(r)].empty()) << "row " << r;
        ASSERT_TRUE(Kinds(c.tableType).AccessTexts[static_cast<size_t>(r)].empty()) << "row " << r;
    }
}

TEST_P(MotorTable, CellConventions) {
    const TableCase& c = GetParam();
    long long previousPn = -1;
    for (int r = 0; r < c.rowCount; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const CatalogueRow& row = Row(c.tableType, r);
        const long long pn = TableNumber(row[PN]);
        EXPECT_GT(pn, previousPn);
        previousPn = pn;
        for (int col = 0; col < kParamCellCount; ++col) {
            EXPECT_LE(std::count(row[static_cast<size_t>(col)].begin(), row[static_cast<size_t>(col)].end(), ';'), 1)
                << "column " << col;
        }
        EXPECT_EQ(row[SetValue], "");
        EXPECT_EQ(row[CurrentValue], "");
        EXPECT_EQ(row[RowState], "");

        const std::string& kind = Kinds(c.tableType).EditorKinds[static_cast<size_t>(r)];
        const std::string& access = Kinds(c.tableType).AccessTexts[static_cast<size_t>(r)];
        EXPECT_TRUE(kKnownKinds.count(kind)) << kind;
        EXPECT_TRUE(access == "writable" || access == "read_only") << access;
        if (access == "read_only") {
            continue;  // reserved rows are checked on their own
        }
        EXPECT_FALSE(row[Group].empty());
        EXPECT_FALSE(row[Name].empty());
        EXPECT_EQ(std::count(row[Description].begin(), row[Description].end(), ';'), 1);
        EXPECT_EQ(row[ChangeMode], kModifyDirectly);
        EXPECT_TRUE(kEffectiveModes.count(row[EffectiveMode])) << row[EffectiveMode];
        const long long def = TableNumber(row[FactoryDefault]);
        const long long min = TableNumber(row[MinValue]);
        const long long max = TableNumber(row[MaxValue]);
        EXPECT_LE(min, def);
        EXPECT_LE(def, max);
        EXPECT_GE(min, -2147483647LL);
        EXPECT_LE(max, 2147483647LL);
        if (kind != "edit_style") {
            ASSERT_TRUE(kOptionCounts.count(kind)) << kind;
            EXPECT_EQ(min, 0);
            EXPECT_LT(max, kOptionCounts.at(kind)) << kind;
        }
    }
}

TEST_P(MotorTable, NamedValueKindsAreExactlyTheTablesOwn) {
    const TableCase& c = GetParam();
    std::set<std::string> named;
    for (int r = 0; r < c.rowCount; ++r) {
        const std::string& kind = Kinds(c.tableType).EditorKinds[static_cast<size_t>(r)];
        if (kind != "edit_style") {
            named.insert(kind);
        }
    }
    EXPECT_EQ(named, c.namedKinds);
}

TEST_P(MotorTable, ReadOnlyRowsAreTheReservedRegisters) {
    const TableCase& c = GetParam();
    std::set<int> readOnly;
    for (int r = 0; r < c.rowCount; ++r) {
        if (Kinds(c.tableType).AccessTexts[static_cast<size_t>(r)] == "read_only") {
            readOnly.insert(r);
        }
    }
    EXPECT_EQ(readOnly, c.readOnlyRows);
    for (int r : c.readOnlyRows) {
        SCOPED_TRACE("row " + std::to_string(r));
        const CatalogueRow& row = Row(c.tableType, r);
        EXPECT_FALSE(row[PN].empty());
        for (int col = 1; col < kParamCellCount; ++col) {
            EXPECT_EQ(row[static_cast<size_t>(col)], "") << "column " << col;
        }
        EXPECT_EQ(Kinds(c.tableType).EditorKinds[static_cast<size_t>(r)], "edit_style");
    }
}

TEST_P(MotorTable, ParameterNamesAreUniqueAndGroupsContiguous) {
    const TableCase& c = GetParam();
    std::set<std::string> names;
    std::set<std::string> closedGroups;
    std::string currentGroup;
    for (int r = 0; r < c.rowCount; ++r) {
        const CatalogueRow& row = Row(c.tableType, r);
        if (row[Name].empty()) {
            continue;
        }
        EXPECT_TRUE(names.insert(row[Name]).second) << "row " << r << " repeats " << row[Name];
        if (row[Group] != currentGroup) {
            if (!currentGroup.empty()) {
                closedGroups.insert(currentGroup);
            }
            currentGroup = row[Group];
            EXPECT_FALSE(closedGroups.count(currentGroup)) << "row " << r << " reopens " << currentGroup;
        }
    }
}

TEST_P(MotorTable, ProgramBlockRowsFollowTheStepRule) {
    const TableCase& c = GetParam();
    struct StepRow {
        const char* name;
        const char* chinese;
        const char* english;
        const char* def;
        const char* min;
        const char* max;
        const char* unit;
    };
    const StepRow stepRows[] = {
        {"Xtarget", "目标位置", "target position", "0", "-2147483647", "2147483647", "lu"},
        {"Vtarget", "目标速度", "target velocity", "1", "1", "2147483647", "lu/s"},
        {"delay", "延时", "dwell time", "0", "0", "65535", "ms"},
    };
    for (int k = 1; k <= 16; ++k) {
        for (int j = 0; j < 3; ++j) {
            const int r = c.programBlockFirstRow + 3 * (k - 1) + j;
            SCOPED_TRACE("step " + std::to_string(k) + " row " + std::to_string(r));
            const CatalogueRow& row = Row(c.tableType, r);
            const std::string step = "[" + std::to_string(k) + "].";
            const StepRow& s = stepRows[j];
            EXPECT_EQ(row[PN], std::to_string(c.programBlockFirstPn + 6 * (k - 1) + 2 * j));
            EXPECT_EQ(row[Group], "程序块;Program Block");
            EXPECT_EQ(row[Name], "program_block_step" + step + s.name);
            EXPECT_EQ(row[Description],
                      std::string("程序步") + step + s.chinese + ";Program block step" + step + s.english);
            EXPECT_EQ(row[FactoryDefault], s.def);
            EXPECT_EQ(row[MinValue], s.min);
            EXPECT_EQ(row[MaxValue], s.max);
            EXPECT_EQ(row[Unit], s.unit);
            EXPECT_EQ(row[ChangeMode], kModifyDirectly);
            EXPECT_EQ(row[EffectiveMode], "立即生效;Take Effect Immediately");
            EXPECT_EQ(Kinds(c.tableType).EditorKinds[static_cast<size_t>(r)], "edit_style");
            EXPECT_EQ(Kinds(c.tableType).AccessTexts[static_cast<size_t>(r)], "writable");
        }
    }
    // The program block closes the table.
    EXPECT_EQ(c.programBlockFirstRow + 48, c.rowCount);
}

INSTANTIATE_TEST_SUITE_P(Types, MotorTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Type" + std::to_string(info.param.tableType); });

TEST(MotorTables45, RegisterOfRowIsTenPlusTwiceTheRow) {
    for (int type : {4, 5}) {
        for (int r = 0; r < 113; ++r) {
            ASSERT_EQ(Row(type, r)[PN], std::to_string(10 + 2 * r)) << "TableType " << type << " row " << r;
        }
        EXPECT_EQ(Row(type, 112)[PN], "234");
        EXPECT_EQ(Row(type, 112)[Name], "program_block_step[16].delay");
    }
    std::vector<std::string> reservedPns;
    for (int r : kReservedRows45) {
        reservedPns.push_back(Row(4, r)[PN]);
    }
    EXPECT_EQ(reservedPns, (std::vector<std::string>{"30", "32", "60", "104", "122", "124", "126", "128"}));
}

TEST(MotorTables45, TypeFiveDiffersFromTypeFourOnlyInItsOwnRows) {
    // Row -> the cells in which TableType 5 differs from TableType 4.
    const std::map<int, std::set<int>> expected = {
        {9, {EffectiveMode}},
        {18, {FactoryDefault}},
        {20, {Name, Description, FactoryDefault, MinValue, MaxValue, Unit, EffectiveMode}},
        {21, {Name, Description, FactoryDefault, MinValue, MaxValue, Unit, EffectiveMode}},
        {22, {Name, Description, FactoryDefault, MinValue, MaxValue, Unit, EffectiveMode}},
        {23, {EffectiveMode}},
        {24, {Group, Name, Description, FactoryDefault, MaxValue, EffectiveMode}},
        {35, {FactoryDefault}},
        {39, {FactoryDefault}},
        {48, {MaxValue}},
    };
    std::map<int, std::set<int>> actual;
    for (int r = 0; r < kParamTableRows; ++r) {
        for (int col = 0; col < kParamCellCount; ++col) {
            if (Row(4, r)[static_cast<size_t>(col)] != Row(5, r)[static_cast<size_t>(col)]) {
                actual[r].insert(col);
            }
        }
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(Kinds(4).EditorKinds, Kinds(5).EditorKinds);
    EXPECT_EQ(Kinds(4).AccessTexts, Kinds(5).AccessTexts);

    EXPECT_EQ(Row(4, 9)[EffectiveMode], "下次使能生效;Next enable takes effect");
    EXPECT_EQ(Row(5, 9)[EffectiveMode], "下次使能生效;Next enable takes effect.");
    EXPECT_EQ(Row(4, 23)[EffectiveMode], "重启生效;Takes effect after reboot.");
    EXPECT_EQ(Row(5, 23)[EffectiveMode], "立即生效;Take Effect Immediately");
    EXPECT_EQ(Row(4, 24)[Group], "电流参数;Current Setting");
    for (int r = 20; r <= 24; ++r) {
        EXPECT_EQ(Row(5, r)[Group], "电流控制参数;Current Controller") << "row " << r;
    }
    for (int r = 0; r < 113; ++r) {
        EXPECT_NE(Row(5, r)[Group], "电流参数;Current Setting") << "row " << r;
    }
    EXPECT_EQ(Row(4, 48)[MaxValue], "2");
    EXPECT_EQ(Row(5, 48)[MaxValue], "1");
    EXPECT_EQ(Kinds(5).EditorKinds[48], "reset_type");
}

TEST(MotorTable6, RegistersBetweenTheRunsBelongToNoRow) {
    const std::vector<std::pair<int, int>> gaps = {
        {124, 135}, {150, 163}, {184, 189}, {192, 197}, {204, 213}, {220, 229},
        {242, 257}, {272, 275}, {278, 279}, {284, 287}, {290, 297},
    };
    std::map<int, int> owner;  // register -> row
    for (int r = 0; r < 104; ++r) {
        const int pn = static_cast<int>(TableNumber(Row(6, r)[PN]));
        for (int reg : {pn, pn + 1}) {
            EXPECT_TRUE(owner.emplace(reg, r).second) << "register " << reg << " of row " << r;
        }
    }
    for (int reg = 104; reg <= 403; ++reg) {
        const bool inGap =
            std::any_of(gaps.begin(), gaps.end(), [reg](const auto& g) { return reg >= g.first && reg <= g.second; });
        EXPECT_NE(owner.count(reg), inGap ? 1u : 0u) << "register " << reg;
    }
    EXPECT_EQ(owner.begin()->first, 104);
    EXPECT_EQ(owner.rbegin()->first, 403);
    EXPECT_EQ(Row(6, 103)[PN], "402");
    EXPECT_EQ(Row(6, 103)[Name], "program_block_step[16].delay");
    EXPECT_EQ(Row(6, 9)[Name], "i_idle");
    EXPECT_EQ(Row(6, 9)[PN], "122");
    EXPECT_EQ(Row(6, 10)[Name], "fw_velocity");
    EXPECT_EQ(Row(6, 10)[PN], "136");
}

// A few literal rows in full, with the characters that are easy to lose.
TEST(MotorTables, LiteralRows) {
    struct Case {
        int tableType;
        int row;
        CatalogueRow cells;
        const char* kind;
    };
    const Case cases[] = {
        {4,
         0,
         {"10", "基本参数;Basic Parameter", "calibration_mode_torque_limit",
          "校准模式转矩限制;Torque limit in calibration mode", "", "", "60", "1", "100", "%", kModifyDirectly,
          "立即生效;Take Effect Immediately", ""},
         "edit_style"},
        {4,
         3,
         {"16", "基本参数;Basic Parameter", "acceleration_limit",
          "加速度限制;The maximum allowable value of the acceleration setting", "", "", "76800000", "1", "76800000",
          "rpm²", kModifyDirectly, "立即生效;Take Effect Immediately", ""},
         "edit_style"},
        {4,
         17,
         {"44", "闭环控制参数;Close Loop Controller", "dynamic_bandwidth",
          "LADRC动态带宽;Dynamic bandwidth, Used during motion (typically 1.5–2x the basic bandwidth)", "", "", "400",
          "100", "1200", "hz", kModifyDirectly, "立即生效;Take Effect Immediately", ""},
         "edit_style"},
        {4,
         26,
         {"62", "信号参数;Reached Conditions", "target_reached_threshold", "位置到达阈值;Position reached threshold",
          "", "", "-10", "-16", "16", "2^N rev", kModifyDirectly, "立即生效;Take Effect Immediately", ""},
         "edit_style"},
        {4,
         41,
         {"92", "保护功能参数;Protection Functions", "limit_switch_polarity",
          "硬限位信号极性;Hardware limit signal polarity", "", "", "1", "0", "1", "", kModifyDirectly,
          "立即生效;Take Effect Immediately", ""},
         "contact_type"},
        {4,
         61,
         {"132", "点动参数;JOG", "jog_increase_distance", "JOG寸动距离;Jog distance", "", "", "-2", "-16", "16",
          "2^n rev", kModifyDirectly, "立即生效;Take Effect Immediately", ""},
         "edit_style"},
        {5,
         24,
         {"58", "电流控制参数;Current Controller", "chopper_deadtime_comp",
          "电流控制器 死区时间补偿;Current controller dead-time compensation", "", "", "2", "0", "3", "",
          kModifyDirectly, "立即生效;Take Effect Immediately", ""},
         "edit_style"},
        {6,
         19,
         {"168", "陷波器参数;Notch Filter", "notch_filter1_depth", "陷波器1深度;Notch filter 1 depth", "", "", "-60",
          "-100", "-10", "db", kModifyDirectly, "下次使能生效;Next enable takes effect", ""},
         "edit_style"},
        {6,
         23,
         {"176", "陷波器参数;Notch Filter", "notch_filter3_f0", "陷波器3中心频率;Notch filter 2 center frequency", "",
          "", "375", "1", "1000", "hz", kModifyDirectly, "下次使能生效;Next enable takes effect", ""},
         "edit_style"},
        {6,
         31,
         {"214", "电机抱闸参数;Motor Brake", "motor_brake_cfg", "电机抱闸配置;Motor brake configuration", "", "", "1",
          "0", "1", "", kModifyDirectly, "立即生效;Take Effect Immediately", ""},
         "motor_break_cfg"},
        {6,
         47,
         {"276", "回零参数;Active Homing", "homing_dir", "零点搜索方向;Active homing direction", "", "", "0", "0", "1",
          "", kModifyDirectly, "立即生效;Take Effect Immediately", ""},
         "direction_control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("TableType " + std::to_string(c.tableType) + " row " + std::to_string(c.row));
        EXPECT_EQ(Row(c.tableType, c.row), c.cells);
        EXPECT_EQ(Kinds(c.tableType).EditorKinds[static_cast<size_t>(c.row)], c.kind);
        EXPECT_EQ(Kinds(c.tableType).AccessTexts[static_cast<size_t>(c.row)], "writable");
    }
    // The same parameter lies at different registers in the families.
    EXPECT_EQ(Row(4, 49)[Name], "homing_dir");
    EXPECT_EQ(Row(4, 49)[PN], "108");
    EXPECT_EQ(Row(5, 49)[PN], "108");
    EXPECT_EQ(Row(4, 2)[Name], "velocity_limit");
    EXPECT_EQ(Row(6, 0)[Name], "velocity_limit");
    EXPECT_EQ(Row(6, 0)[PN], "104");
}

}  // namespace
