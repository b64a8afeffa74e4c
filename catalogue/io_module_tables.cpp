#include <cstddef>
#include <span>

#include "catalogue/literal_rows.h"

// Parameter tables of the two I/O module families: the 16/16 digital I/O
// module and the mixed I/O module. One 16-bit holding register per parameter
// at the address in the first cell. The set and current values start empty.
// Every parameter is changed directly, takes effect at once and is writable;
// no text is bilingual.

namespace {

// Digital input filters, holding registers 50 to 65.
constexpr LiteralRow kDigitalInputRows[] = {
    {"50", "数字量输入", "DI0_filter", "DI0 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"51", "数字量输入", "DI1_filter", "DI1 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"52", "数字量输入", "DI2_filter", "DI2 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"53", "数字量输入", "DI3_filter", "DI3 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"54", "数字量输入", "DI4_filter", "DI4 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"55", "数字量输入", "DI5_filter", "DI5 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"56", "数字量输入", "DI6_filter", "DI6 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"57", "数字量输入", "DI7_filter", "DI7 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"58", "数字量输入", "DI8_filter", "DI8 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"59", "数字量输入", "DI9_filter", "DI9 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"60", "数字量输入", "DI10_filter", "DI10 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"61", "数字量输入", "DI11_filter", "DI11 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"62", "数字量输入", "DI12_filter", "DI12 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"63", "数字量输入", "DI13_filter", "DI13 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"64", "数字量输入", "DI14_filter", "DI14 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
    {"65", "数字量输入", "DI15_filter", "DI15 数字输入滤波", "", "4", "0", "255", "ms", "edit_style"},
};

// Digital output hold types, holding registers 82 to 97.
constexpr LiteralRow kDigitalOutputRows[] = {
    {"82", "数字量输出", "DQ0_hold_set", "DQ0 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"83", "数字量输出", "DQ1_hold_set", "DQ1 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"84", "数字量输出", "DQ2_hold_set", "DQ2 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"85", "数字量输出", "DQ3_hold_set", "DQ3 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"86", "数字量输出", "DQ4_hold_set", "DQ4 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"87", "数字量输出", "DQ5_hold_set", "DQ5 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"88", "数字量输出", "DQ6_hold_set", "DQ6 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"89", "数字量输出", "DQ7_hold_set", "DQ7 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"90", "数字量输出", "DQ8_hold_set", "DQ8 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"91", "数字量输出", "DQ9_hold_set", "DQ9 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"92", "数字量输出", "DQ10_hold_set", "DQ10 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"93", "数字量输出", "DQ11_hold_set", "DQ11 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"94", "数字量输出", "DQ12_hold_set", "DQ12 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"95", "数字量输出", "DQ13_hold_set", "DQ13 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"96", "数字量输出", "DQ14_hold_set", "DQ14 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"97", "数字量输出", "DQ15_hold_set", "DQ15 数字量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
};

// Analog input filter factors of the mixed I/O module, holding registers 150 to 153.
constexpr LiteralRow kAnalogInputRows[] = {
    {"150", "模拟量输入", "AI0_lpf_factor_select", "AI0 模拟量输入滤波系数选择", "", "5", "0", "12", "", "ai_hold"},
    {"151", "模拟量输入", "AI1_lpf_factor_select", "AI1 模拟量输入滤波系数选择", "", "5", "0", "12", "", "ai_hold"},
    {"152", "模拟量输入", "AI2_lpf_factor_select", "AI2 模拟量输入滤波系数选择", "", "5", "0", "12", "", "ai_hold"},
    {"153", "模拟量输入", "AI3_lpf_factor_select", "AI3 模拟量输入滤波系数选择", "", "5", "0", "12", "", "ai_hold"},
};

// Analog output hold types of the mixed I/O module, holding registers 158 to 161.
constexpr LiteralRow kAnalogOutputRows[] = {
    {"158", "模拟量输出", "AQ0_hold_type_select", "AQ0 模拟量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"159", "模拟量输出", "AQ1_hold_type_select", "AQ1 模拟量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"160", "模拟量输出", "AQ2_hold_type_select", "AQ2 模拟量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
    {"161", "模拟量输出", "AQ3_hold_type_select", "AQ3 模拟量输出保持类型选择", "", "1", "0", "1", "", "io_hold"},
};

constexpr SharedCells kIoShared{"直接修改", "立即生效", "writable"};

}  // namespace

void FillIoModuleTables(ParamCatalogue& catalogue) {
    // 16/16 digital I/O module: 16 inputs, 16 outputs.
    std::size_t row = AppendLiteralRows(catalogue, 1, 0, kDigitalInputRows, kIoShared);
    AppendLiteralRows(catalogue, 1, row, kDigitalOutputRows, kIoShared);

    // Mixed I/O module: the first 8 digital inputs and outputs, 4 analog
    // inputs and 4 analog outputs.
    row = AppendLiteralRows(catalogue, 2, 0, std::span(kDigitalInputRows).first(8), kIoShared);
    row = AppendLiteralRows(catalogue, 2, row, std::span(kDigitalOutputRows).first(8), kIoShared);
    row = AppendLiteralRows(catalogue, 2, row, kAnalogInputRows, kIoShared);
    AppendLiteralRows(catalogue, 2, row, kAnalogOutputRows, kIoShared);
}
