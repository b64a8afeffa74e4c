// The comparison of `params diff`: a device against its own export matches;
// a changed free number and a changed option are named with the texts the
// page shows; a file value the row cannot take refuses the file, as an
// import does; a file of another table is no file for the device.

#include "cli/commands/param_diff.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "catalogue/param_catalogue.h"
#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"

namespace cli {
namespace {

constexpr int kTableType = 1;

struct Table {
    ParamTableModel model;
    std::vector<params::ShownRow> rows;
    int free_row = -1;    // a writable free number with a maximum
    int option_row = -1;  // a writable option row with two options or more

    Table() {
        model.SetModelMode(1);
        model.SetTableType(kTableType);
        model.FillRows();
        for (unsigned r = 0; r < model.GetRowCount(); ++r) {
            const int row = static_cast<int>(r);
            params::ShownRow shown;
            shown[PN] = model.GetParamCell(r, PN);
            shown[Name] = "name " + std::to_string(r);
            const std::string kind = model.GetRowKindText(row, SetValue);
            const bool writable = model.GetRowAccessText(row, SetValue) == params::kWritable;
            if (kind == params::kEditStyle) {
                shown[CurrentValue] = "0";
                if (writable && free_row < 0 && params::ParseWholeNumber(model.GetParamCell(r, MaxValue)) &&
                    *params::ParseWholeNumber(model.GetParamCell(r, MaxValue)) > 0) {
                    free_row = row;
                }
            } else {
                shown[CurrentValue] = model.OptionTextByIndex(kind, 0);
                if (writable && option_row < 0 && model.KindOptionCount(kind) >= 2) option_row = row;
            }
            rows.push_back(shown);
        }
    }
    std::vector<std::string> Current() const {
        std::vector<std::string> texts;
        for (const auto& r : rows) texts.push_back(r[CurrentValue]);
        return texts;
    }
    // The entries of the table's own export.
    std::vector<params::ParamFileEntry> Export() const {
        const params::ParamFileWords words = params::ExportWords(model, Current());
        const auto entries = params::DecodeParamFile(params::EncodeParamFile(words.numbers, words.values), rows.size());
        return entries.value_or(std::vector<params::ParamFileEntry>{});
    }
};

void SetEntry(std::vector<params::ParamFileEntry>& entries, int row, std::int32_t value) {
    for (auto& e : entries) {
        if (e.number == row) e.value = value;
    }
}

TEST(ParamDiff, ADeviceMatchesItsOwnExport) {
    const Table t;
    const auto entries = t.Export();
    ASSERT_EQ(entries.size(), t.rows.size());
    const ParamComparison c = CompareWithFile(t.model, kTableType, t.rows, entries, Language::English);
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(c.differences.empty());
}

TEST(ParamDiff, NamesEachChangedParameterWithTheTextsThePageShows) {
    const Table t;
    ASSERT_GE(t.free_row, 0);
    ASSERT_GE(t.option_row, 0);
    auto entries = t.Export();
    const std::int32_t high = static_cast<std::int32_t>(
        *params::ParseWholeNumber(t.model.GetParamCell(static_cast<unsigned>(t.free_row), MaxValue)));
    SetEntry(entries, t.free_row, high);
    SetEntry(entries, t.option_row, 1);
    const ParamComparison c = CompareWithFile(t.model, kTableType, t.rows, entries, Language::English);
    ASSERT_TRUE(c.error.empty()) << c.error;
    ASSERT_EQ(c.differences.size(), 2u);
    const auto first = static_cast<std::size_t>(std::min(t.free_row, t.option_row));
    EXPECT_EQ(c.differences[0].pn, t.rows[first][PN]);
    EXPECT_EQ(c.differences[0].name, t.rows[first][Name]);
    const auto& option = t.free_row < t.option_row ? c.differences[1] : c.differences[0];
    const auto& free = t.free_row < t.option_row ? c.differences[0] : c.differences[1];
    const std::string kind = t.model.GetRowKindText(t.option_row, SetValue);
    EXPECT_EQ(option.file_text, t.model.OptionTextByIndex(kind, 1));
    EXPECT_EQ(option.device_text, t.model.OptionTextByIndex(kind, 0));
    EXPECT_EQ(free.file_text, std::to_string(high));
    EXPECT_EQ(free.device_text, "0");

    const std::string lines = DifferenceLines("192.0.2.10", c.differences);
    EXPECT_NE(lines.find("192.0.2.10  " + free.pn + "  " + free.name + "  file: " + free.file_text + "  device: 0\n"),
              std::string::npos)
        << lines;
    const QJsonArray json = DifferenceJson(c.differences).value("differences").toArray();
    ASSERT_EQ(json.size(), 2);
    EXPECT_EQ(json[0].toObject().value("pn").toString().toStdString(), c.differences[0].pn);
    EXPECT_EQ(json[0].toObject().value("device").toString().toStdString(), c.differences[0].device_text);
}

TEST(ParamDiff, AValueTheRowCannotTakeRefusesTheFileAsAnImportDoes) {
    const Table t;
    auto entries = t.Export();
    SetEntry(entries, t.option_row, 1000);
    const ParamComparison c = CompareWithFile(t.model, kTableType, t.rows, entries, Language::English);
    EXPECT_EQ(c.error, params::OutOfRangeText(t.rows[static_cast<std::size_t>(t.option_row)][PN], Language::English));
    EXPECT_TRUE(c.differences.empty());
}

TEST(ParamDiff, AFileOfAnotherTableIsNoFileForTheDevice) {
    const Table t;
    const params::ParamFileWords words = params::ExportWords(t.model, t.Current());
    const std::string bytes = params::EncodeParamFile(words.numbers, words.values);
    EXPECT_TRUE(ParamFileEntriesFor(bytes, kTableType));
    ASSERT_NE(ParamTableRows(4), ParamTableRows(kTableType));
    EXPECT_FALSE(ParamFileEntriesFor(bytes, 4));
    EXPECT_FALSE(ParamFileEntriesFor(bytes, 0));
    const std::string text = WrongTableText("/tmp/io.TALOS", "VOR_K40PN", 4, Language::English);
    EXPECT_NE(text.find("VOR_K40PN"), std::string::npos) << text;
    EXPECT_NE(text.find("/tmp/io.TALOS"), std::string::npos) << text;
}

}  // namespace
}  // namespace cli
