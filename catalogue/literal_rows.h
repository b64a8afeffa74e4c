#pragma once

// Rows of a parameter table written out in the source, one literal per row,
// with the cells that every row of a table shares given once per table.

#include <cstddef>
#include <span>

#include "catalogue/param_catalogue.h"

struct LiteralRow {
    const char* pn;
    const char* group;
    const char* name;
    const char* description;
    const char* initialValue;  // set value and current value before the first read
    const char* factoryDefault;
    const char* minValue;
    const char* maxValue;
    const char* unit;
    const char* editorKind;
};

// The cells that every row of a table shares.
struct SharedCells {
    const char* changeMode;
    const char* effectiveMode;
    const char* access;
};

// Writes the rows into the table of `tableType` from row `firstRow` on, with
// their editor kinds and access texts; returns the row after the last one.
std::size_t AppendLiteralRows(ParamCatalogue& catalogue, int tableType, std::size_t firstRow,
                              std::span<const LiteralRow> rows, const SharedCells& shared);
