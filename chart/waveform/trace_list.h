#pragma once

// The trace list of the waveform pages: one row per trace of the model's
// chart table, with the show, Y-scale and Y-offset columns edited through
// drop-down lists of their value kinds.

#include "platform/language.h"

class CTableListCtrlGroups;

namespace waveform {

// What a list row carries besides its texts.
enum class TraceRowData {
    kNone,
    kModelRow,  // the row's index in the model, as its item data
};

// User-interface thread: builds the list's columns from the chart columns of
// its model and fills one row per model row, the headers and texts in
// `language`. The list's model holds its TableType and mode beforehand.
void FillTraceList(CTableListCtrlGroups& list, Language language, TraceRowData row_data);

}  // namespace waveform
