// Register layouts, conversions, value rendering and the parameter file,
// without a display or a device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/link/modbus_base.h"
#include "params/transfer/param_file.h"
#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "params/param_table_model.h"

namespace {

using namespace params;

std::unique_ptr<ParamTableModel> FilledModel(int tableType, int language = 1) {
    auto model = std::make_unique<ParamTableModel>();
    model->SetLanguage(LanguageFromIndex(language));
    model->SetModelMode(1);
    model->SetTableType(tableType);
    model->FillRows();
    return model;
}

// Type 1: rows 0-15 free numbers 0..255 at 50-65, rows 16-31 "io_hold" at 82-97.
// Type 4: row 0 free number 1..100 at 10, row 9 "invert_signal" at 28, row 10
// read-only at 30.
constexpr int kIoFilterRow = 0;
constexpr int kIoHoldRow = 16;
constexpr int kMotorNumberRow = 0;
constexpr int kMotorOptionRow = 9;
constexpr int kMotorReadOnlyRow = 10;

TEST(ParamRegisters, BlocksOfEachTableType) {
    const auto blocks = [](int t) {
        std::vector<std::pair<int, int>> out;
        for (const RegisterBlock& b : ParamRegisterBlocks(t)) out.emplace_back(b.start, b.count);
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(blocks(1), (V{{50, 50}, {100, 100}}));
    EXPECT_EQ(blocks(2), (V{{50, 50}, {100, 100}}));
    EXPECT_EQ(blocks(3), (V{{10, 100}}));
    EXPECT_EQ(blocks(4), (V{{10, 100}, {110, 100}, {210, 40}}));
    EXPECT_EQ(blocks(5), (V{{10, 100}, {110, 100}, {210, 40}}));
    EXPECT_EQ(blocks(6), (V{{100, 100}, {200, 100}, {300, 100}, {400, 50}}));
    EXPECT_TRUE(blocks(0).empty());
    EXPECT_TRUE(blocks(7).empty());
}

TEST(ParamRegisters, LenientAndStrictNumbers) {
    struct Case {
        const char* text;
        std::int32_t lenient;
        std::optional<std::int64_t> strict;
    };
    const Case cases[] = {
        {"12", 12, 12},
        {"  -7 ", -7, -7},
        {"+5", 5, 5},
        {"12abc", 12, std::nullopt},
        {"abc", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {"1 2", 1, std::nullopt},
        {"0x10", 0, std::nullopt},
        {"99999999999", 2147483647, 99999999999},
        {"-99999999999999999999", -2147483647 - 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecimalConversion(c.text), c.lenient) << c.text;
        EXPECT_EQ(ParseWholeNumber(c.text), c.strict) << c.text;
    }
    EXPECT_TRUE(FitsRegister(1, -32768));
    EXPECT_TRUE(FitsRegister(2, 65535));
    EXPECT_FALSE(FitsRegister(1, 65536));
    EXPECT_FALSE(FitsRegister(2, -32769));
    EXPECT_TRUE(FitsRegister(4, -2147483648LL));
    EXPECT_FALSE(FitsRegister(6, 2147483648LL));
}

TEST(ParamRegisters, ImageValuesByWidth) {
    modbus_base link;
    StoreImageValue(link, 1, 60, -1);
    EXPECT_EQ(link.Register(modbus_base::HoldingEntry(60)), 0xFFFF);
    EXPECT_EQ(ImageValue(link, 1, 60), 65535);
    StoreImageValue(link, 2, 60, 70000);
    EXPECT_EQ(ImageValue(link, 2, 60), 4464);
    StoreImageValue(link, 4, 20, -2);
    EXPECT_EQ(link.Register(modbus_base::HoldingEntry(20)), 0xFFFF);
    EXPECT_EQ(link.Register(modbus_base::HoldingEntry(21)), 0xFFFE);
    EXPECT_EQ(ImageValue(link, 4, 20), -2);
    EXPECT_FALSE(ParamAddress("1023", 4));  // the low half would lie past the image
    EXPECT_EQ(ParamAddress("1023", 1), 1023);
    EXPECT_FALSE(ParamAddress("12a", 1));
}

TEST(ParamValueRendering, NumbersAndOptionsInThePageLanguage) {
    auto english = FilledModel(1, 1);
    int warnings = 0;
    const auto warn = [&] { ++warnings; };
    RenderedCells cells = RenderValueCell(*english, kIoFilterRow, 65535, 1, warn);
    EXPECT_EQ(cells.setValue, "65535");
    EXPECT_EQ(cells.currentValue, "65535");
    cells = RenderValueCell(*english, kIoHoldRow, 1, 1, warn);
    EXPECT_EQ(cells.currentValue, "1=Freeze");
    EXPECT_EQ(cells.setValue, "1=Freeze");

    auto chinese = FilledModel(4, 0);
    cells = RenderValueCell(*chinese, kMotorOptionRow, 1, 4, warn);
    EXPECT_EQ(cells.currentValue, "1=取反");
    cells = RenderValueCell(*chinese, kMotorNumberRow, modbus_base::Compose32(0xFFFF, 0xFFFE), 4, warn);
    EXPECT_EQ(cells.currentValue, "-2");
    cells = RenderValueCell(*chinese, kMotorReadOnlyRow, 77, 4, warn);
    EXPECT_FALSE(cells.setValue);
    EXPECT_FALSE(cells.currentValue);
    EXPECT_EQ(warnings, 0);
}

TEST(ParamValueRendering, UnknownOptionsGrowTheListOnceUpToTheirValue) {
    auto model = FilledModel(4, 1);
    int warnings = 0;
    const auto warn = [&] { ++warnings; };
    RenderedCells cells = RenderValueCell(*model, kMotorOptionRow, 3, 4, warn);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(cells.setValue);
    EXPECT_EQ(cells.currentValue, "3=(Unknown parameter)");
    cells = RenderValueCell(*model, kMotorOptionRow, 5, 4, warn);
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(model->KindOptions("invert_signal"),
              (std::vector<std::string>{"0=不取反;0=Not Inverted", "1=取反;1=Inverted", "2=(Unknown parameter)",
                                        "3=(Unknown parameter)", "4=(Unknown parameter)", "5=(Unknown parameter)"}));
    // Covered by the earlier extension: both cells, no box.
    cells = RenderValueCell(*model, kMotorOptionRow, 4, 4, warn);
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(cells.setValue, "4=(Unknown parameter)");
    EXPECT_EQ(ReadValueText(*model, kMotorOptionRow, 5, 4), "5=(Unknown parameter)");
}

TEST(ParamValueRendering, NegativeAndFarValuesStayOutOfTheList) {
    auto model = FilledModel(4, 0);
    int warnings = 0;
    const auto warn = [&] { ++warnings; };
    RenderedCells cells = RenderValueCell(*model, kMotorOptionRow, -1, 4, warn);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(cells.setValue, "-1=(未知参数)");
    EXPECT_EQ(cells.currentValue, "-1=(未知参数)");
    cells = RenderValueCell(*model, kMotorOptionRow, static_cast<std::int32_t>(kPlaceholderOptionLimit), 4, warn);
    EXPECT_EQ(cells.currentValue, std::to_string(kPlaceholderOptionLimit) + "=(未知参数)");
    EXPECT_EQ(model->KindOptionCount("invert_signal"), 2);
    EXPECT_EQ(ReadValueText(*model, kMotorOptionRow, -7, 4), "-7=(未知参数)");

    auto io = FilledModel(1, 1);
    cells = RenderValueCell(*io, kIoHoldRow, 0xFFFF, 1, warn);
    EXPECT_EQ(cells.currentValue, "65535=(Unknown parameter)");
    EXPECT_EQ(io->KindOptionCount("io_hold"), 2);
}

TEST(ParamSetValues, CheckRefusesWhatTheRegisterOrTheRowCannotTake) {
    struct Case {
        int tableType;
        int row;
        const char* text;
        SetValueError error;
        std::optional<std::int32_t> value;
        const char* current = "";  // what the device holds
    };
    const Case cases[] = {
        {1, kIoFilterRow, "12", SetValueError::None, 12},
        {1, kIoFilterRow, "", SetValueError::NoValue, {}},
        {1, kIoFilterRow, "---", SetValueError::NoValue, {}},
        {1, kIoFilterRow, "12abc", SetValueError::NotNumber, {}},
        {1, kIoFilterRow, "256", SetValueError::OutOfRange, {}},  // above the row's maximum
        {1, kIoFilterRow, "-1", SetValueError::OutOfRange, {}},   // below its minimum
        {1, kIoFilterRow, "70000", SetValueError::OutOfRange, {}},
        // The device's own value goes back as it is; a value the user set does not.
        {1, kIoFilterRow, "65535", SetValueError::None, 65535, "65535"},
        {1, kIoFilterRow, "65534", SetValueError::OutOfRange, {}, "65535"},
        {1, kIoFilterRow, "70000", SetValueError::OutOfRange, {}, "70000"},  // not even the register takes it
        {4, kMotorNumberRow, "-5", SetValueError::None, -5, "-5"},
        {1, kIoHoldRow, "1=Freeze", SetValueError::None, 1},
        {1, kIoHoldRow, "1=保持", SetValueError::None, 1},
        {1, kIoHoldRow, "", SetValueError::None, {}},  // the device's value stays
        {1, kIoHoldRow, "7=Sometimes", SetValueError::NoOption, {}},
        {1, kIoHoldRow, "300=(Unknown parameter)", SetValueError::None, 300},
        {1, kIoHoldRow, "70000=(Unknown parameter)", SetValueError::OutOfRange, {}},
        {4, kMotorNumberRow, "100", SetValueError::None, 100},
        {4, kMotorNumberRow, "0", SetValueError::OutOfRange, {}},
        {4, kMotorOptionRow, "-1=(未知参数)", SetValueError::None, -1},
        {4, kMotorReadOnlyRow, "", SetValueError::None, {}},
        {4, kMotorReadOnlyRow, "garbage", SetValueError::None, {}},
    };
    for (const Case& c : cases) {
        auto model = FilledModel(c.tableType);
        // Every other row holds its minimum (or nothing for an option row).
        std::vector<std::string> texts(model->GetRowCount());
        for (unsigned r = 0; r < model->GetRowCount(); ++r) {
            if (model->GetRowKindText(static_cast<int>(r), SetValue) == kEditStyle) {
                texts[r] = std::to_string(ParseWholeNumber(model->GetParamCell(r, MinValue)).value_or(0));
            }
        }
        texts[static_cast<std::size_t>(c.row)] = c.text;
        std::vector<std::string> current(texts.size());
        current[static_cast<std::size_t>(c.row)] = c.current;
        const SetValueCheck check = CheckSetValues(*model, c.tableType, texts, current);
        EXPECT_EQ(check.error, c.error) << c.tableType << " " << c.text;
        if (c.error == SetValueError::None && check.error == SetValueError::None) {
            EXPECT_EQ(check.values.at(static_cast<std::size_t>(c.row)), c.value) << c.text;
        } else {
            EXPECT_EQ(check.pn, model->GetParamCell(static_cast<unsigned>(c.row), PN));
        }
    }
}

TEST(ParamSetValues, MessagesNameTheRegister) {
    SetValueCheck check;
    check.pn = "50";
    check.error = SetValueError::NoValue;
    EXPECT_EQ(SetValueErrorMessage(check, Language::English).text, "Register 50 has no value to write!");
    EXPECT_EQ(SetValueErrorMessage(check, Language::English).caption, "Write Value Error");
    EXPECT_EQ(SetValueErrorMessage(check, Language::Chinese).text, "寄存器 50 未写入值！");
    EXPECT_EQ(SetValueErrorMessage(check, Language::Chinese).caption, "写入值错误");
    check.error = SetValueError::NotNumber;
    EXPECT_EQ(SetValueErrorMessage(check, Language::English).text, "Register 50 has an invalid value!");
    check.error = SetValueError::OutOfRange;
    EXPECT_EQ(SetValueErrorMessage(check, Language::English).text, "Register 50 value is out of range!");
}

TEST(ParamFile, CheckWordExamples) {
    EXPECT_EQ(ParamFileCheckWord({}, {}), 0u);
    EXPECT_EQ(EncodeParamFile({}, {}), std::string(4, '\0'));
    const std::vector<std::int32_t> numbers{0, 1};
    const std::vector<std::int32_t> values{5, 300};
    EXPECT_EQ(ParamFileCheckWord(numbers, values), 0xE54BF059u);
    const std::string expected("\x00\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00\x2C\x01\x00\x00\x59\xF0\x4B\xE5", 20);
    EXPECT_EQ(EncodeParamFile(numbers, values), expected);
    EXPECT_EQ(DecodeParamFile(expected, 2), (std::vector<ParamFileEntry>{{0, 5}, {1, 300}}));
    EXPECT_EQ(DecodeParamFile(std::string(4, '\0'), 0), std::vector<ParamFileEntry>{});
}

TEST(ParamFile, BadFilesAreRefusedWhole) {
    const std::vector<std::int32_t> numbers{0, 1, 2};
    const std::vector<std::int32_t> values{7, -1, 9};
    const std::string good = EncodeParamFile(numbers, values);
    ASSERT_TRUE(DecodeParamFile(good, 3));
    std::string wrongCheck = good;
    wrongCheck[good.size() - 1] ^= 1;
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t rows;
    };
    const Case cases[] = {
        {"short", good.substr(0, good.size() - 1), 3},
        {"other row count", good, 2},
        {"wrong check word", wrongCheck, 3},
        {"row number beyond the table", EncodeParamFile(std::vector<std::int32_t>{0, 3, 1}, values), 3},
        {"negative row number", EncodeParamFile(std::vector<std::int32_t>{0, -1, 1}, values), 3},
        {"empty", std::string(), 0},
    };
    for (const Case& c : cases) EXPECT_FALSE(DecodeParamFile(c.bytes, c.rows)) << c.name;
}

TEST(ParamFile, RowsInAnyOrderAndBytesAfterTheWords) {
    const std::vector<std::int32_t> numbers{2, 0, 1};
    const std::vector<std::int32_t> values{9, 7, -1};
    const std::string file = EncodeParamFile(numbers, values);
    const std::vector<ParamFileEntry> entries{{2, 9}, {0, 7}, {1, -1}};
    EXPECT_EQ(DecodeParamFile(file, 3), entries);
    EXPECT_EQ(DecodeParamFile(file + std::string(1, '\0'), 3), entries);
    EXPECT_EQ(DecodeParamFile(file + std::string(5000, '\xff'), 3), entries);
    // The same row twice: both entries, the later one applies.
    EXPECT_TRUE(DecodeParamFile(EncodeParamFile(std::vector<std::int32_t>{1, 1, 0}, values), 3));
    auto model = FilledModel(4, 1);
    const std::vector<ParamFileEntry> twice{{kMotorNumberRow, 5}, {kMotorNumberRow, 6}};
    EXPECT_EQ(ImportTexts(*model, 4, twice, {}).texts[kMotorNumberRow], "6");
}

TEST(ParamFile, ExportAndImportWords) {
    auto model = FilledModel(4, 1);
    std::vector<std::string> current(model->GetRowCount(), "3");
    current[kMotorNumberRow] = "";                    // an empty free number is 0
    current[kMotorOptionRow] = "1=Inverted";          // an option is its position
    current[kMotorOptionRow + 7] = "no such option";  // row 16 is an option row too
    const ParamFileWords words = ExportWords(*model, current);
    ASSERT_EQ(words.numbers.size(), model->GetRowCount());
    EXPECT_EQ(words.numbers[5], 5);
    EXPECT_EQ(words.values[kMotorNumberRow], 0);
    EXPECT_EQ(words.values[kMotorOptionRow], 1);
    EXPECT_EQ(words.values[kMotorOptionRow + 7], -1);
    EXPECT_EQ(words.values[kMotorReadOnlyRow], 3);

    const auto entries = [&](const std::vector<std::int32_t>& v) {
        std::vector<ParamFileEntry> out;
        for (std::size_t i = 0; i < v.size(); ++i) out.push_back({words.numbers[i], v[i]});
        return out;
    };
    // Row 0 (1..100) is empty now: the 0 of the file is outside its range.
    std::vector<std::int32_t> good = words.values;
    good[kMotorNumberRow] = 1;
    ImportResult result = ImportTexts(*model, 4, entries(good), current);
    ASSERT_EQ(result.refusedRow, -1);
    EXPECT_EQ(result.texts[kMotorNumberRow], "1");
    EXPECT_EQ(result.texts[kMotorOptionRow], "1=Inverted");
    EXPECT_FALSE(result.texts[kMotorOptionRow + 7]);  // -1: skipped
    EXPECT_FALSE(result.texts[kMotorReadOnlyRow]);    // read-only numbers are not imported

    struct Case {
        int row;
        std::int32_t value;
    };
    for (const Case& c :
         {Case{kMotorOptionRow, 2}, Case{kMotorOptionRow, -2}, Case{kMotorNumberRow, 0}, Case{kMotorNumberRow, 101}}) {
        std::vector<std::int32_t> bad = good;
        bad[static_cast<std::size_t>(c.row)] = c.value;
        result = ImportTexts(*model, 4, entries(bad), current);
        EXPECT_EQ(result.refusedRow, c.row) << c.value;
        EXPECT_EQ(result.refusedPn, model->GetParamCell(static_cast<unsigned>(c.row), PN));
        for (const auto& text : result.texts) EXPECT_FALSE(text);
    }
    // The value the row shows now is the device's own, whatever its range.
    current[kMotorNumberRow] = "0";
    EXPECT_EQ(ImportTexts(*model, 4, entries(words.values), current).refusedRow, -1);
}

TEST(ParamFile, FilterUsesOnlyAPlainDeviceType) {
    EXPECT_EQ(ParamFileFilter("VOR_K", Language::English), "Parameter Files (*.VOR_K)");
    EXPECT_EQ(ParamFileFilter("VOR_K", Language::Chinese), "参数文件(*.VOR_K)");
    EXPECT_EQ(ParamFileFilter("TALOS-GRA_ONE2", Language::English), "Parameter Files (*.TALOS-GRA_ONE2)");
    for (const char* bad : {"", "VOR K", "a;b", "*.*", "x)|*", "../x", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"}) {
        EXPECT_EQ(ParamFileFilter(bad, Language::English), "Parameter Files (*)") << bad;
        EXPECT_EQ(ParamFileSuffix(bad), "") << bad;
    }
    EXPECT_EQ(ParamFileSuffix("TALOS-GRA_ONE2"), "TALOS-GRA_ONE2");
    EXPECT_EQ(ParamFileFilter("", Language::Chinese), "参数文件(*)");
}

}  // namespace
