#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "params/param_table_model.h"

namespace {

std::unique_ptr<ParamTableModel> MakeModel(int mode, int tableType, int language = 0) {
    auto model = std::make_unique<ParamTableModel>();
    model->SetModelMode(mode);
    model->SetTableType(tableType);
    model->SetLanguage(LanguageFromIndex(language));
    return model;
}

TEST(ParamTableModel, StartsEmptyWithModeAndTypeZero) {
    ParamTableModel model;
    EXPECT_EQ(model.GetRowCount(), 0u);
    EXPECT_EQ(model.GetModelMode(), 0);
    EXPECT_EQ(model.GetTableType(), 0);
    EXPECT_EQ(model.GetLanguage(), Language::Chinese);
    EXPECT_EQ(model.PassCount(), 1);
    EXPECT_EQ(model.RowRepeatCount(), 0);
    EXPECT_EQ(ParamTableModel::GetColumnCount(model.GetModelMode()), 0);
    model.FillRows();
    EXPECT_EQ(model.GetRowCount(), 0u);
}

TEST(ParamTableModel, LanguageSideSplitsAtTheFirstSemicolon) {
    struct Case {
        std::string text;
        std::string chinese;
        std::string english;
    };
    const std::vector<Case> cases = {
        {"参数组", "参数组", "参数组"}, {"0=关闭;0=OFF", "0=关闭", "0=OFF"},
        {"a;b;c", "a", "b;c"},          {";right", "", "right"},
        {"left;", "left", ""},          {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageSide(c.text, Language::Chinese), c.chinese) << c.text;
        EXPECT_EQ(LanguageSide(c.text, Language::English), c.english) << c.text;
    }
}

TEST(ParamTableModel, ParameterRowsPerTableType) {
    const std::pair<int, unsigned> counts[] = {{1, 32}, {2, 24}, {3, 43}};
    for (const auto& [tableType, rows] : counts) {
        auto model = MakeModel(1, tableType);
        model->FillRows();
        EXPECT_EQ(model->GetRowCount(), rows) << tableType;
        EXPECT_EQ(model->GetCellText(rows, PN), ParamTableModel::kOutOfBound);
        // The rows are the catalogue's, in order, with empty trace cells.
        const auto& table = model->Catalogue().ParamTables[static_cast<size_t>(tableType + 1)];
        for (unsigned r = 0; r < rows; ++r) {
            const auto row = model->GetRow(r);
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->Params[PN], table[r][PN]);
            EXPECT_EQ(row->Trace, (std::array<std::string, kTraceCellCount>{}));
        }
    }
    auto model = MakeModel(1, 1);
    model->FillRows();
    EXPECT_EQ(model->GetCellText(0, PN), "50");
    EXPECT_EQ(model->GetCellText(0, Name), "DI0_filter");
    EXPECT_EQ(model->GetCellText(31, PN), "97");
}

TEST(ParamTableModel, FillTakesTheLanguageSide) {
    auto chinese = MakeModel(1, 3, 0);
    auto english = MakeModel(1, 3, 1);
    chinese->FillRows();
    english->FillRows();
    ASSERT_EQ(chinese->GetRowCount(), english->GetRowCount());
    EXPECT_EQ(chinese->GetCellText(0, ChangeMode), "直接修改");
    EXPECT_EQ(english->GetCellText(0, ChangeMode), "Modify Directly");
    EXPECT_EQ(chinese->GetCellText(0, EffectiveMode), "立即生效");
    EXPECT_EQ(english->GetCellText(0, EffectiveMode), "Take Effect Immediately");
    // Texts without ";" are the same in both languages.
    EXPECT_EQ(english->GetCellText(0, Group), "基本参数");
    EXPECT_EQ(english->GetCellText(0, Description), "单圈零点偏移");
    // Initial set values before the first read.
    EXPECT_EQ(english->GetCellText(1, SetValue), "0=Not Inverted");
    EXPECT_EQ(chinese->GetCellText(1, SetValue), "0=不取反");
    for (unsigned r : {6u, 31u, 34u, 37u, 40u}) {
        EXPECT_EQ(english->GetCellText(r, SetValue), r == 6 ? "0=关闭" : "0=关闭比较") << r;
    }
    EXPECT_EQ(english->GetCellText(0, SetValue), "---");
    EXPECT_EQ(english->GetCellText(42, CurrentValue), "---");
}

// The initial text of an option row names option 0 of its kind in both
// languages, so an upload before any read writes 0.
TEST(ParamTableModel, EncoderInitialOptionTextsNameOptionZero) {
    for (int language : {0, 1}) {
        auto model = MakeModel(1, 3, language);
        model->FillRows();
        for (unsigned r = 0; r < model->GetRowCount(); ++r) {
            const std::string kind = model->GetRowKindText(static_cast<int>(r), SetValue);
            if (kind == "edit_style") continue;
            EXPECT_EQ(model->OptionIndexLookup(kind, model->GetCellText(r, SetValue)), 0) << r;
        }
    }
}

TEST(ParamTableModel, RefillReplacesRowsAndModeZeroClears) {
    auto model = MakeModel(1, 2);
    model->FillRows();
    const auto first = model->GetRows();
    model->SetRowState(3, "highlight");
    model->FillRows();
    EXPECT_EQ(model->GetRows(), first);
    EXPECT_EQ(model->GetRowState(3), "");

    model->SetModelMode(0);
    model->FillRows();
    EXPECT_EQ(model->GetRowCount(), 0u);
    EXPECT_EQ(model->GetCellText(0, 0), ParamTableModel::kOutOfBound);
}

TEST(ParamTableModel, ChartRowsFromPresets) {
    for (int language : {0, 1}) {
        auto model = MakeModel(2, 3, language);
        model->FillRows();
        ASSERT_EQ(model->GetRowCount(), 2u);
        EXPECT_EQ(model->GetCellText(0, Show), language ? "Show" : "显示");
        EXPECT_EQ(model->GetCellText(1, SeriesName), language ? "Enc Vel" : "编码器速度");
        EXPECT_EQ(model->GetCellText(1, YScale), language ? "200k per div" : "200k/格");
        EXPECT_EQ(model->GetCellText(1, YOffset), language ? "-4.0 div" : "-4.0格");
        EXPECT_EQ(model->GetRow(0)->Params, (std::array<std::string, kParamCellCount>{}));
    }
    for (int tableType : {4, 5, 6}) {
        auto model = MakeModel(2, tableType, 1);
        model->FillRows();
        ASSERT_EQ(model->GetRowCount(), 6u) << tableType;
        EXPECT_EQ(model->GetCellText(0, SeriesName), "Ramp Pos");
        EXPECT_EQ(model->GetCellText(5, SeriesName), tableType == 6 ? "Phase B Cur" : "Vel Err");
    }
}

// A preset with more than six records still gives six rows.
TEST(ParamTableModel, ChartFillStopsAfterSixRecords) {
    auto catalogue = std::make_unique<ParamCatalogue>();
    catalogue->ChartPresets[1][3][0] = "显示;Show";  // record 6
    catalogue->ChartPresets[1][3][1] = "额外;Extra";
    ParamTableModel model(std::move(*catalogue));
    model.SetModelMode(2);
    model.SetTableType(4);
    model.FillRows();
    EXPECT_EQ(model.GetRowCount(), 6u);
}

TEST(ParamTableModel, TwoSemicolonsKeepTheSecondInTheEnglishSide) {
    auto catalogue = std::make_unique<ParamCatalogue>();
    catalogue->ParamTables[2][0][Description] = "中文;English;more";
    auto copy = std::make_unique<ParamCatalogue>(*catalogue);
    ParamTableModel chinese(std::move(*copy));
    ParamTableModel english(std::move(*catalogue));
    chinese.SetModelMode(1);
    chinese.SetTableType(1);
    english.SetModelMode(1);
    english.SetTableType(1);
    english.SetLanguage(Language::English);
    chinese.FillRows();
    english.FillRows();
    EXPECT_EQ(chinese.GetCellText(0, Description), "中文");
    EXPECT_EQ(english.GetCellText(0, Description), "English;more");
}

TEST(ParamTableModel, CellTextBoundsAndHiddenCells) {
    auto model = MakeModel(1, 1);
    EXPECT_EQ(model->GetCellText(0, 0), ParamTableModel::kOutOfBound);  // empty model
    model->FillRows();
    model->SetRowState(0, "highlight");
    EXPECT_EQ(model->GetCellText(32, 0), ParamTableModel::kOutOfBound);
    EXPECT_EQ(model->GetCellText(static_cast<unsigned>(-1), 0), ParamTableModel::kOutOfBound);
    EXPECT_EQ(model->GetCellText(UINT_MAX, 0), ParamTableModel::kOutOfBound);
    EXPECT_EQ(model->GetCellText(0, RowState), "");  // column 12 is never shown
    EXPECT_EQ(model->GetCellText(0, -1), "");
    EXPECT_EQ(model->GetCellText(0, 11), "立即生效");
    EXPECT_EQ(model->GetRowState(0), "highlight");

    auto chart = MakeModel(2, 4);
    chart->FillRows();
    chart->SetTraceCell(0, Spare, "x");
    EXPECT_EQ(chart->GetCellText(0, Spare), "");  // column 4 is never shown
    EXPECT_EQ(chart->GetCellText(0, 3), "0格");
}

TEST(ParamTableModel, ColumnCountsAndHeaders) {
    EXPECT_EQ(ParamTableModel::GetColumnCount(1), 12);
    EXPECT_EQ(ParamTableModel::GetColumnCount(2), 4);
    for (int mode : {-1, 0, 3}) EXPECT_EQ(ParamTableModel::GetColumnCount(mode), 0);

    const std::vector<std::pair<std::string, std::string>> parameter = {
        {"参数号P", "No"},
        {"参数组", "Parameter Group"},
        {"参数名", "Parameter Name"},
        {"描述", "Description"},
        {"设置值", "Set Value"},
        {"当前值", "Current Value"},
        {"出厂值", "Factory Default"},
        {"最小值", "Minimum Value"},
        {"最大值", "Maximum Value"},
        {"单位", "Unit"},
        {"修改方式", "Change Mode"},
        {"生效方式", "Effective Mode"},
    };
    const std::vector<std::pair<std::string, std::string>> chart = {{"隐藏/显示", "Hide/Show"},
                                                                    {"系列名称", "Series Name"},
                                                                    {"Y轴刻度", "Y-Axis Scale"},
                                                                    {"Y轴偏移", "Y-Axis Offset"}};
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(ParamTableModel::GetColumnHeader(c, Language::Chinese, 1), parameter[static_cast<size_t>(c)].first);
        EXPECT_EQ(ParamTableModel::GetColumnHeader(c, Language::English, 1), parameter[static_cast<size_t>(c)].second);
    }
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(ParamTableModel::GetColumnHeader(c, Language::Chinese, 2), chart[static_cast<size_t>(c)].first);
        EXPECT_EQ(ParamTableModel::GetColumnHeader(c, Language::English, 2), chart[static_cast<size_t>(c)].second);
    }
    EXPECT_EQ(ParamTableModel::GetColumnHeader(4, Language::English, 2), "");
    EXPECT_EQ(ParamTableModel::GetColumnHeader(12, Language::English, 1), "");
    EXPECT_EQ(ParamTableModel::GetColumnHeader(-1, Language::Chinese, 1), "");
    EXPECT_EQ(ParamTableModel::GetColumnHeader(0, Language::English, 0), "");
    EXPECT_EQ(ParamTableModel::GetColumnHeader(0, Language::English, 3), "");
}

TEST(ParamTableModel, RowCellAccessorsCheckBounds) {
    auto model = MakeModel(1, 1);
    model->FillRows();
    EXPECT_TRUE(model->SetParamCell(2, SetValue, "7"));
    EXPECT_EQ(model->GetParamCell(2, SetValue), "7");
    EXPECT_FALSE(model->SetParamCell(32, SetValue, "7"));
    EXPECT_FALSE(model->SetParamCell(0, kParamCellCount, "7"));
    EXPECT_FALSE(model->SetParamCell(0, -1, "7"));
    EXPECT_FALSE(model->SetTraceCell(0, kTraceCellCount, "x"));
    EXPECT_FALSE(model->SetRowState(32, "highlight"));
    EXPECT_EQ(model->GetParamCell(32, PN), "");
    EXPECT_EQ(model->GetTraceCell(0, -1), "");
    EXPECT_FALSE(model->GetRow(32).has_value());
}

TEST(ParamTableModel, OptionIndexLookup) {
    ParamTableModel model;
    struct Case {
        std::string kind;
        std::string text;
        int index;
    };
    const std::vector<Case> cases = {
        {"io_hold", "1=Freeze", 1},
        {"io_hold", "1=保持", 1},
        {"io_hold", "1=保持;1=Freeze", -1},  // never the whole bilingual text
        {"io_filter", "2=8ms", 2},           // a one-language option only as a whole
        {"io_filter", "2", -1},
        {"enc_switch_status", "0=关闭", 0},
        {"enc_switch_status", "0=Off", 0},
        {"enc_switch_status", "0=关闭;0=Off", -1},
        {"chart_show_or_hide", "显示", 0},
        {"chart_show_or_hide", "Show", 0},
        {"chart_show_or_hide", "Hide", 1},
        {"chart_y_axis_scaling", "800M per div", 35},
        {"chart_y_axis_offset", "0格", 9},
        {"ai_hold", "12 = 1.0", 12},
        {"IO_HOLD", "1=Freeze", -1},  // names are case-sensitive
        {"no_such_kind", "1=Freeze", -1},
        {"", "", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(model.OptionIndexLookup(c.kind, c.text), c.index) << c.kind << " " << c.text;
}

TEST(ParamTableModel, OptionLookupStopsAtTheFirstEmptyKind) {
    auto catalogue = std::make_unique<ParamCatalogue>();
    catalogue->ValueKinds[27] = {"late_kind", {"0=late;0=late"}};
    // A second entry of an existing name is searched when the first has no match.
    catalogue->ValueKinds[25].name = "io_hold";
    catalogue->ValueKinds[25].options = {"0=a;0=b", "1=c;1=d", "2=第三;2=Third"};
    ParamTableModel model(std::move(*catalogue));
    EXPECT_EQ(model.OptionIndexLookup("late_kind", "0=late"), -1);
    EXPECT_EQ(model.OptionTextByIndex("late_kind", 0), "");
    EXPECT_EQ(model.KindOptionCount("late_kind"), -1);
    EXPECT_EQ(model.OptionIndexLookup("io_hold", "2=Third"), 2);
    EXPECT_EQ(model.OptionIndexLookup("io_hold", "1=Freeze"), 1);
    EXPECT_EQ(model.KindOptions("io_hold").size(), 5u);
}

TEST(ParamTableModel, OptionTextByIndex) {
    ParamTableModel model;
    EXPECT_EQ(model.OptionTextByIndex("io_hold", 1), "1=保持");
    EXPECT_EQ(model.OptionTextByIndex("io_filter", 6), "6=128ms");
    EXPECT_EQ(model.OptionTextByIndex("io_hold", 2), "");
    EXPECT_EQ(model.OptionTextByIndex("io_hold", -1), "");
    EXPECT_EQ(model.OptionTextByIndex("io_hold", INT_MIN), "");
    EXPECT_EQ(model.OptionTextByIndex("no_such_kind", 0), "");
    model.SetLanguage(Language::English);
    EXPECT_EQ(model.OptionTextByIndex("io_hold", 1), "1=Freeze");
    EXPECT_EQ(model.OptionTextByIndex("io_filter", 6), "6=128ms");
    EXPECT_EQ(model.OptionTextByIndex("enc_auto_cal_freq", 3), "3=400 ≤速度< 800");
}

// Options appended for device values beyond a kind's list are found by their
// whole text and by position, in this model only.
TEST(ParamTableModel, AppendedOptionsBelongToOneModel) {
    ParamTableModel model;
    ParamTableModel other;
    EXPECT_EQ(model.KindOptionCount("io_hold"), 2);
    EXPECT_EQ(model.AppendKindOption("io_hold", "2=(Unknown parameter)"), 3);
    EXPECT_EQ(model.AppendKindOption("no_such_kind", "0=x"), -1);
    EXPECT_EQ(model.OptionIndexLookup("io_hold", "2=(Unknown parameter)"), 2);
    EXPECT_EQ(model.OptionTextByIndex("io_hold", 2), "2=(Unknown parameter)");
    EXPECT_EQ(model.KindOptions("io_hold"),
              (std::vector<std::string>{"0=关闭;0=OFF", "1=保持;1=Freeze", "2=(Unknown parameter)"}));
    EXPECT_EQ(other.KindOptionCount("io_hold"), 2);
    EXPECT_EQ(other.OptionIndexLookup("io_hold", "2=(Unknown parameter)"), -1);
    EXPECT_TRUE(model.KindOptions("no_such_kind").empty());
}

TEST(ParamTableModel, KeyColumnsPerMode) {
    auto model = MakeModel(0, 0);
    EXPECT_EQ(model->GetKeyColumnCount(), -1);
    EXPECT_EQ(model->GetKeyColumn(0), -1);

    model->SetModelMode(1);
    model->SetTableType(3);
    EXPECT_EQ(model->GetKeyColumnCount(), 1);
    EXPECT_EQ(model->GetKeyColumn(0), 4);
    EXPECT_EQ(model->GetKeyColumn(1), -1);
    EXPECT_EQ(model->GetKeyColumn(-1), -1);
    EXPECT_EQ(model->GetKeyColumnIndex(4), 0);

    model->SetModelMode(2);
    model->SetTableType(5);
    EXPECT_EQ(model->GetKeyColumnCount(), 3);
    EXPECT_EQ(model->GetKeyColumn(0), 0);
    EXPECT_EQ(model->GetKeyColumn(1), 2);
    EXPECT_EQ(model->GetKeyColumn(2), 3);
    EXPECT_EQ(model->GetKeyColumn(3), -1);
    EXPECT_EQ(model->GetKeyColumnIndex(0), 0);
    EXPECT_EQ(model->GetKeyColumnIndex(2), 1);
    EXPECT_EQ(model->GetKeyColumnIndex(3), 2);
}

TEST(ParamTableModel, RowKindText) {
    auto model = MakeModel(1, 3);
    EXPECT_EQ(model->GetRowKindText(0, 4), "edit_style");
    EXPECT_EQ(model->GetRowKindText(1, 4), "enc_rot_dir");
    EXPECT_EQ(model->GetRowKindText(43, 4), "");  // past the filled rows
    EXPECT_EQ(model->GetRowKindText(200, 4), "");
    EXPECT_EQ(model->GetRowKindText(-1, 4), "");
    model->SetTableType(1);
    EXPECT_EQ(model->GetRowKindText(16, 4), "io_hold");
    model->SetTableType(2);
    EXPECT_EQ(model->GetRowKindText(19, 4), "ai_hold");

    model->SetModelMode(2);
    model->SetTableType(5);
    EXPECT_EQ(model->GetRowKindText(3, 2), "chart_y_axis_scaling");
    EXPECT_EQ(model->GetRowKindText(5, 0), "chart_show_or_hide");
    EXPECT_EQ(model->GetRowKindText(0, 3), "chart_y_axis_offset");
    EXPECT_EQ(model->GetRowKindText(6, 3), "");
    model->SetTableType(3);
    EXPECT_EQ(model->GetRowKindText(1, 0), "chart_show_or_hide");
    EXPECT_EQ(model->GetRowKindText(2, 0), "");
    EXPECT_EQ(model->GetRowKindText(-1, 0), "");
}

TEST(ParamTableModel, RowAccessText) {
    for (int tableType : {1, 2, 3}) {
        auto model = MakeModel(1, tableType);
        model->FillRows();
        for (unsigned r = 0; r < model->GetRowCount(); ++r) {
            EXPECT_EQ(model->GetRowAccessText(static_cast<int>(r), 4), "writable");
            EXPECT_EQ(model->GetRowAccessText(static_cast<int>(r), 0), "writable");  // the column plays no part
        }
        EXPECT_EQ(model->GetRowAccessText(static_cast<int>(model->GetRowCount()), 4), "");
        EXPECT_EQ(model->GetRowAccessText(-1, 4), "");
        EXPECT_EQ(model->GetRowAccessText(200, 4), "");
    }
}

// States that no page can reach end the process.
class ParamTableModelDeath : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ParamTableModelDeath, FillWithATableTypeOutsideTheMode) {
    for (int tableType : {0, 7, -1}) EXPECT_DEATH(MakeModel(1, tableType)->FillRows(), "") << tableType;
    for (int tableType : {0, 1, 2, 7}) EXPECT_DEATH(MakeModel(2, tableType)->FillRows(), "") << tableType;
}

TEST_F(ParamTableModelDeath, RowKindTextOutsideTheKeyColumns) {
    EXPECT_DEATH(MakeModel(1, 3)->GetRowKindText(0, 5), "");
    EXPECT_DEATH(MakeModel(2, 5)->GetRowKindText(0, 1), "");
    for (int column : {0, 2, 3}) {
        EXPECT_DEATH(MakeModel(2, 1)->GetRowKindText(0, column), "") << column;
        EXPECT_DEATH(MakeModel(2, 2)->GetRowKindText(0, column), "") << column;
    }
    EXPECT_DEATH(MakeModel(0, 3)->GetRowKindText(0, 4), "");
    EXPECT_DEATH(MakeModel(3, 3)->GetRowKindText(0, 4), "");
    EXPECT_DEATH(MakeModel(1, 0)->GetRowKindText(0, 4), "");
    EXPECT_DEATH(MakeModel(1, 7)->GetRowKindText(0, 4), "");
}

TEST_F(ParamTableModelDeath, KeyColumnsOfAnUnknownMode) {
    EXPECT_DEATH(MakeModel(0, 0)->GetKeyColumnIndex(4), "");
    EXPECT_DEATH(MakeModel(1, 3)->GetKeyColumnIndex(5), "");
    EXPECT_DEATH(MakeModel(2, 3)->GetKeyColumnIndex(1), "");
    EXPECT_DEATH(MakeModel(3, 3)->GetKeyColumnCount(), "");
    EXPECT_DEATH(MakeModel(-1, 3)->GetKeyColumn(0), "");
}

TEST_F(ParamTableModelDeath, AccessTextOutsideParameterMode) {
    EXPECT_DEATH(MakeModel(2, 3)->GetRowAccessText(0, 4), "");
    EXPECT_DEATH(MakeModel(0, 3)->GetRowAccessText(0, 4), "");
    EXPECT_DEATH(MakeModel(1, 0)->GetRowAccessText(0, 4), "");
    EXPECT_DEATH(MakeModel(1, 7)->GetRowAccessText(0, 4), "");
}

}  // namespace
