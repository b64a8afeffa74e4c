#pragma once

// The built-in parameter catalogue: every model's parameter table, the value
// kinds that drop-down editors offer, per-row editor kinds and access rights,
// column widths and the chart trace presets. All texts are UTF-8 literals;
// bilingual cells hold "中文;English".
//
// Every ParamTableModel builds its own copy; after construction it is only read.

#include <array>
#include <string>
#include <vector>

// Order of the 13 texts of a parameter-table row.
enum ParamColumn {
    PN = 0,
    Group = 1,
    Name = 2,
    Description = 3,
    SetValue = 4,
    CurrentValue = 5,
    FactoryDefault = 6,
    MinValue = 7,
    MaxValue = 8,
    Unit = 9,
    ChangeMode = 10,
    EffectiveMode = 11,
    RowState = 12,
};

inline constexpr int kParamCellCount = 13;
inline constexpr int kValueKindCount = 100;
inline constexpr int kParamTableCount = 8;
inline constexpr int kParamTableRows = 200;
inline constexpr int kChartPresetRows = 100;
inline constexpr int kChartPresetCells = 10;

// A named list of option texts; an option's position is its value on the device.
struct ValueKind {
    std::string name;
    std::vector<std::string> options;
};

using CatalogueRow = std::array<std::string, kParamCellCount>;
using ParamTable = std::array<CatalogueRow, kParamTableRows>;

// Per TableType: the editor kind ("edit_style" or a value-kind name) and the
// access text ("writable" or "read_only") of each row.
struct RowKindSet {
    std::array<std::string, kParamTableRows> EditorKinds;
    std::array<std::string, kParamTableRows> AccessTexts;
};

struct RowKindTable {
    int KeyColumns = 4;
    std::array<RowKindSet, 6> Types;  // index TableType - 1

    RowKindTable();  // BuildRowKinds
};

struct ChartKeyColumns {
    std::array<int, 3> Columns{0, 2, 3};
    std::array<std::array<std::string, 2>, 3> TwoTraceKinds;
    std::array<std::array<std::string, 6>, 3> SixTraceKinds;

    ChartKeyColumns();
};

using ChartPresetTable = std::array<std::array<std::string, kChartPresetCells>, kChartPresetRows>;

struct ParamCatalogue {
    std::array<ValueKind, kValueKindCount> ValueKinds;
    std::array<std::array<int, 12>, 3> ColumnWidthSets{};
    std::array<ParamTable, kParamTableCount> ParamTables;  // TableType t at index t + 1
    RowKindTable RowKinds;
    std::array<int, 10> ChartColumnWidths{};
    ChartKeyColumns ChartKeys;
    std::array<ChartPresetTable, 4> ChartPresets;  // preset p serves TableType p + 3

    ParamCatalogue();  // BuildCatalogue
};

// Table fillers, one per source file. Each fills the rows of its TableTypes in
// ParamTables and their editor kinds and access texts in RowKinds.
void FillIoModuleTables(ParamCatalogue& catalogue);       // TableTypes 1 and 2
void FillEncoderTable(ParamCatalogue& catalogue);         // TableType 3
void FillMotorDriverTables45(ParamCatalogue& catalogue);  // TableTypes 4 and 5
void FillMotorDriverTable6(ParamCatalogue& catalogue);    // TableType 6
