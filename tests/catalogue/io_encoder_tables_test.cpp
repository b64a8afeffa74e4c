// Invariants of the parameter tables of the I/O modules (table types 1 and 2)
// and of the encoder (table type 3): row counts, register numbers, names,
// ranges and row kinds, rebuilt from the register rules of each device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/param_catalogue.h"
#include "tests/catalogue/shared_catalogue.h"

namespace {

using test_support::Catalogue;

const ParamTable& TableOf(int tableType) { return Catalogue().ParamTables[static_cast<size_t>(tableType + 1)]; }
const RowKindSet& KindsOf(int tableType) { return Catalogue().RowKinds.Types[static_cast<size_t>(tableType - 1)]; }

int OptionCount(const std::string& name) {
    for (const ValueKind& kind : Catalogue().ValueKinds) {
        if (kind.name.empty()) break;
        if (kind.name == name) return static_cast<int>(kind.options.size());
    }
    return -1;
}

bool IsDecimal(const std::string& text) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    return std::all_of(text.begin() + static_cast<long>(i), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

long long Number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

size_t FilledRows(int tableType) {
    const ParamTable& table = TableOf(tableType);
    size_t n = 0;
    while (n < table.size() && !table[n][PN].empty()) ++n;
    return n;
}

TEST(ParamTables, TablesZeroAndOneAreEmpty) {
    for (size_t t : {0u, 1u}) {
        for (const CatalogueRow& row : Catalogue().ParamTables[t]) {
            for (const std::string& cell : row) ASSERT_TRUE(cell.empty()) << "table " << t;
        }
    }
}

struct TableShape {
    int tableType;
    size_t rows;
};

class TableInvariants : public ::testing::TestWithParam<TableShape> {};

// The rules every table keeps: filled from row 0 without a gap, empty after,
// a row kind for exactly the filled rows, decimal numbers, rising register
// numbers, at most one ";" per cell, ranges that hold their default and
// option rows whose range is their option positions.
TEST_P(TableInvariants, Hold) {
    const auto [tableType, rows] = GetParam();
    const ParamTable& table = TableOf(tableType);
    const RowKindSet& kinds = KindsOf(tableType);
    ASSERT_EQ(FilledRows(tableType), rows);

    long long previousPn = -1;
    for (size_t r = 0; r < rows; ++r) {
        const CatalogueRow& row = table[r];
        SCOPED_TRACE("row " + std::to_string(r) + " PN " + row[PN]);
        ASSERT_TRUE(IsDecimal(row[PN]));
        EXPECT_GT(Number(row[PN]), previousPn);
        previousPn = Number(row[PN]);
        for (const std::string& cell : row) EXPECT_LE(std::count(cell.begin(), cell.end(), ';'), 1);
        EXPECT_TRUE(row[RowState].empty());
        EXPECT_EQ(row[SetValue], row[CurrentValue]);
        for (int c : {FactoryDefault, MinValue, MaxValue}) EXPECT_TRUE(IsDecimal(row[static_cast<size_t>(c)]));
        EXPECT_LE(Number(row[MinValue]), Number(row[FactoryDefault]));
        EXPECT_LE(Number(row[FactoryDefault]), Number(row[MaxValue]));

        const std::string& kind = kinds.EditorKinds[r];
        EXPECT_EQ(kinds.AccessTexts[r], "writable");
        if (kind != "edit_style") {
            const int options = OptionCount(kind);
            ASSERT_GT(options, 0) << kind;
            EXPECT_EQ(Number(row[MinValue]), 0);
            EXPECT_EQ(Number(row[MaxValue]), options - 1);
        }
    }
    for (size_t r = rows; r < table.size(); ++r) {
        for (const std::string& cell : table[r]) ASSERT_TRUE(cell.empty()) << "row " << r;
        ASSERT_TRUE(kinds.EditorKinds[r].empty()) << "row " << r;
        ASSERT_TRUE(kinds.AccessTexts[r].empty()) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(IoAndEncoder, TableInvariants,
                         ::testing::Values(TableShape{1, 32}, TableShape{2, 24}, TableShape{3, 43}));

struct ExpectedRow {
    std::string pn, group, name, description, initial, factoryDefault, minValue, maxValue, unit, kind;
};

// Compares a table cell by cell with the expected rows and the texts that
// every row of the table shares.
void ExpectTable(int tableType, const std::vector<ExpectedRow>& expected, const std::string& changeMode,
                 const std::string& effectiveMode) {
    ASSERT_EQ(FilledRows(tableType), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        const CatalogueRow& row = TableOf(tableType)[r];
        const ExpectedRow& e = expected[r];
        SCOPED_TRACE("table type " + std::to_string(tableType) + " row " + std::to_string(r));
        const CatalogueRow cells{e.pn,       e.group,          e.name,     e.description, e.initial,
                                 e.initial,  e.factoryDefault, e.minValue, e.maxValue,    e.unit,
                                 changeMode, effectiveMode,    ""};
        for (size_t c = 0; c < cells.size(); ++c) EXPECT_EQ(row[c], cells[c]) << "cell " << c;
        EXPECT_EQ(KindsOf(tableType).EditorKinds[r], e.kind);
    }
}

ExpectedRow DigitalInput(int n) {
    const std::string di = "DI" + std::to_string(n);
    return {std::to_string(50 + n),
            "数字量输入",
            di + "_filter",
            di + " 数字输入滤波",
            "",
            "4",
            "0",
            "255",
            "ms",
            "edit_style"};
}

ExpectedRow DigitalOutput(int n) {
    const std::string dq = "DQ" + std::to_string(n);
    return {std::to_string(82 + n),
            "数字量输出",
            dq + "_hold_set",
            dq + " 数字量输出保持类型选择",
            "",
            "1",
            "0",
            "1",
            "",
            "io_hold"};
}

ExpectedRow AnalogInput(int n) {
    const std::string ai = "AI" + std::to_string(n);
    return {std::to_string(150 + n),
            "模拟量输入",
            ai + "_lpf_factor_select",
            ai + " 模拟量输入滤波系数选择",
            "",
            "5",
            "0",
            "12",
            "",
            "ai_hold"};
}

ExpectedRow AnalogOutput(int n) {
    const std::string aq = "AQ" + std::to_string(n);
    return {std::to_string(158 + n),
            "模拟量输出",
            aq + "_hold_type_select",
            aq + " 模拟量输出保持类型选择",
            "",
            "1",
            "0",
            "1",
            "",
            "io_hold"};
}

// Holding registers 50 to 65 (inputs) and 82 to 97 (outputs); no text of the
// I/O tables is bilingual.
TEST(IoModuleTables, DigitalSixteenBySixteen) {
    std::vector<ExpectedRow> expected;
    for (int n = 0; n < 16; ++n) expected.push_back(DigitalInput(n));
    for (int n = 0; n < 16; ++n) expected.push_back(DigitalOutput(n));
    ExpectTable(1, expected, "直接修改", "立即生效");
}

// Holding registers 50 to 57, 82 to 89, 150 to 153 and 158 to 161.
TEST(IoModuleTables, MixedIo) {
    std::vector<ExpectedRow> expected;
    for (int n = 0; n < 8; ++n) expected.push_back(DigitalInput(n));
    for (int n = 0; n < 8; ++n) expected.push_back(DigitalOutput(n));
    for (int n = 0; n < 4; ++n) expected.push_back(AnalogInput(n));
    for (int n = 0; n < 4; ++n) expected.push_back(AnalogOutput(n));
    ExpectTable(2, expected, "直接修改", "立即生效");
}

const std::string kMinI32 = "-2147483648";
const std::string kMaxI32 = "2147483647";

// The encoder's rows without their register numbers, which rise by 2 from 10.
std::vector<ExpectedRow> ExpectedEncoderRows() {
    std::vector<ExpectedRow> rows = {
        {"", "基本参数", "zero_offset", "单圈零点偏移", "---", "0", "0", "65535", "pu", "edit_style"},
        {"", "基本参数", "invert_direction", "取反旋转方向", "0=不取反;0=Not Inverted", "0", "0", "1", "",
         "enc_rot_dir"},
        {"", "基本参数", "velocity_lpf_exp", "速度滤波指数", "---", "5", "1", "8", "1/2^n", "edit_style"},
        {"", "基本参数", "lu", "负载每圈LU数", "---", "65536", "1", kMaxI32, "lu", "edit_style"},
        {"", "基本参数", "gear_ratio_n1", "齿轮比n1", "---", "1", "1", "1048576", "", "edit_style"},
        {"", "基本参数", "gear_ratio_n2", "齿轮比n2", "---", "1", "1", "1048576", "", "edit_style"},
        {"", "软限位参数", "soft_limit_protect_enable", "软限位保护使能", "0=关闭", "0", "0", "1", "",
         "enc_switch_status"},
        {"", "软限位参数", "soft_positive_limit", "软正限位", "---", "100000", kMinI32, kMaxI32, "lu", "edit_style"},
        {"", "软限位参数", "soft_negative_limit", "软负限位", "---", "-100000", kMinI32, kMaxI32, "lu", "edit_style"},
        {"", "位置信号参数", "position_reached_threshold", "位置到达阈值", "---", "100", "0", kMaxI32, "lu",
         "edit_style"},
        {"", "位置信号参数", "position_reached_time", "位置到达驻留时间", "---", "10", "1", "65535", "ms",
         "edit_style"},
    };
    for (int n = 1; n <= 8; ++n) {
        const std::string i = "[" + std::to_string(n) + "]";
        rows.push_back({"", "位置信号参数", "position_reached" + i + ".Xtarget", "位置到达" + i + "目标位置", "---",
                        "0", kMinI32, kMaxI32, "lu", "edit_style"});
    }
    rows.push_back({"", "速度信号参数", "velocity_reached_threshold", "速度到达阈值", "---", "10", "1", kMaxI32, "lu",
                    "edit_style"});
    rows.push_back({"", "速度信号参数", "velocity_reached_time", "速度到达驻留时间", "---", "10", "1", "65535", "ms",
                    "edit_style"});
    for (int n = 1; n <= 8; ++n) {
        const std::string i = "[" + std::to_string(n) + "]";
        rows.push_back({"", "速度信号参数", "velocity_reached" + i + ".Vtarget", "速度到达" + i + "目标速度", "---",
                        "0", "0", kMaxI32, "lu/s", "edit_style"});
    }
    rows.push_back(
        {"", "零速信号参数", "standstill_threshold", "零速阈值", "---", "2", "1", "6000", "rpm", "edit_style"});
    rows.push_back(
        {"", "零速信号参数", "standstill_time", "零速驻留时间", "---", "10", "1", "65535", "ms", "edit_style"});
    for (int n = 1; n <= 4; ++n) {
        const std::string i = "[" + std::to_string(n) + "]";
        rows.push_back({"", "比较器参数", "comparison" + i + ".method", "比较器" + i + " 方法", "0=关闭比较", "0", "0",
                        "4", "", "enc_calibrator"});
        rows.push_back({"", "比较器参数", "comparison" + i + ".value0", "比较器" + i + " 比较值0", "---", "0", kMinI32,
                        kMaxI32, "lu", "edit_style"});
        rows.push_back({"", "比较器参数", "comparison" + i + ".value1", "比较器" + i + " 比较值1", "---", "0", kMinI32,
                        kMaxI32, "lu", "edit_style"});
    }
    for (size_t r = 0; r < rows.size(); ++r) rows[r].pn = std::to_string(10 + 2 * r);
    return rows;
}

// 32-bit parameters in register pairs from 10 to 95; the change and effect
// texts are the table's only bilingual cells.
TEST(EncoderTable, RowsByRegisterPair) {
    const auto expected = ExpectedEncoderRows();
    ASSERT_EQ(expected.size(), 43u);
    ExpectTable(3, expected, "直接修改;Modify Directly", "立即生效;Take Effect Immediately");
}

}  // namespace
