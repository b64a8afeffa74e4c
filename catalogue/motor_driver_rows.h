#pragma once

// Building blocks of the motor-driver parameter tables (TableTypes 4, 5 and 6):
// one row record per listed parameter, group ranges, and the program-block
// rows that repeat per step. Every row is one signed 32-bit parameter in two
// holding registers, the high word at PN.

#include <span>

#include "catalogue/param_catalogue.h"

namespace motor_tables {

// When a changed parameter takes effect.
enum class Effect {
    Immediately,     // "立即生效;Take Effect Immediately"
    NextEnable,      // "下次使能生效;Next enable takes effect"
    NextEnableStop,  // the same text ending with a full stop
    AfterReboot,     // "重启生效;Takes effect after reboot."
};

// One listed parameter: everything but the group, which comes from the
// table's group ranges, and the cells that every row shares.
struct ListedRow {
    int row;
    const char* pn;
    const char* name;
    const char* description;
    const char* factoryDefault;
    const char* minValue;
    const char* maxValue;
    const char* unit;
    Effect effect;
    const char* editorKind;
};

// Rows first to last (inclusive) belong to the group.
struct GroupRange {
    int first;
    int last;
    const char* group;
};

inline constexpr const char* kEditStyle = "edit_style";
inline constexpr const char* kWritable = "writable";
inline constexpr const char* kReadOnly = "read_only";

// The table and the row kinds of a TableType (1 to 6) inside a catalogue.
ParamTable& TableOf(ParamCatalogue& catalogue, int tableType);
RowKindSet& KindsOf(ParamCatalogue& catalogue, int tableType);

// Writes every cell of each row except the group, and marks the row writable
// with its editor kind.
void WriteListedRows(ParamCatalogue& catalogue, int tableType, std::span<const ListedRow> rows);

// Sets the group of every row inside a range; rows outside all ranges keep theirs.
void WriteGroups(ParamCatalogue& catalogue, int tableType, std::span<const GroupRange> ranges);

// The 16 program steps: three rows per step (target position, target velocity,
// dwell time) from firstRow on, at registers firstPn, firstPn + 2, firstPn + 4,
// and six registers further for each next step. Groups are left to WriteGroups.
void WriteProgramBlock(ParamCatalogue& catalogue, int tableType, int firstRow, int firstPn);

}  // namespace motor_tables
