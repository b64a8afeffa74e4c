#pragma once

// The table model behind every grid: turns one table of the parameter
// catalogue (a device's parameter table or its chart trace presets) into rows
// whose texts are in the user's language, and answers what the grid and the
// pages ask of the catalogue (editor kinds, access rights, option positions).
//
// Every model owns its own complete catalogue. The tables, row kinds and
// presets never change after construction; the option lists of the value
// kinds may grow (placeholders for device values that the catalogue does not
// list), so they are read and extended through the model only.
//
// Threads: the model is used from the user-interface thread and from the
// owning window's communication thread. The mode, table type and language
// are atomics; the rows and the option lists are guarded by one mutex. Every
// accessor returns copies, never references into guarded data.

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/param_catalogue.h"
#include "platform/language.h"

// Order of the five texts of a chart trace row and of a chart preset record.
enum TraceColumn {
    Show = 0,
    SeriesName = 1,
    YScale = 2,
    YOffset = 3,
    Spare = 4,
};

inline constexpr int kTraceCellCount = 5;

// The shown side of a catalogue text: a text without ";" is used whole; else
// the part before the first ";" for Chinese and the part after it for
// English (later semicolons stay in that part).
std::string LanguageSide(const std::string& text, Language language);

// One table row: 13 parameter cells in ParamColumn order, then 5 trace cells
// in TraceColumn order. A row built from a parameter row has empty trace
// cells and the other way round.
struct ParamRow {
    std::array<std::string, kParamCellCount> Params;
    std::array<std::string, kTraceCellCount> Trace;

    ParamRow() = default;
    explicit ParamRow(const std::array<std::string, kParamCellCount>& params);
    explicit ParamRow(const std::array<std::string, kTraceCellCount>& trace);

    // header != 0: the column header of the mode in the language (0 Chinese,
    // otherwise English). header == 0: the cell shown in that column of the
    // mode (parameter cells 0..11 in mode 1, trace cells 0..3 in mode 2); the
    // language is not used. Anything else gives an empty text.
    std::string GetText(int column, int header, Language language, int mode) const;

    bool operator==(const ParamRow&) const = default;
};

class ParamTableModel {
public:
    static constexpr const char* kOutOfBound = "Out of Bound";

    ParamTableModel();
    // A model on a catalogue built elsewhere (a catalogue changed for a test).
    explicit ParamTableModel(ParamCatalogue&& catalogue);
    ~ParamTableModel();

    ParamTableModel(const ParamTableModel&) = delete;
    ParamTableModel& operator=(const ParamTableModel&) = delete;

    // Mode (0 none, 1 parameter table, 2 chart trace list), table type (0 until
    // set, then 1 to 6) and language copy (0 Chinese, otherwise English). The
    // setters store without a check.
    int GetModelMode() const;
    void SetModelMode(int mode);
    int GetTableType() const;
    void SetTableType(int tableType);
    Language GetLanguage() const;
    void SetLanguage(Language language);

    // Constant counters: PassCount is 1, RowRepeatCount 0.
    int PassCount() const;
    int RowRepeatCount() const;

    // Rows and cells.
    unsigned GetRowCount() const;
    // 12 for mode 1, 4 for mode 2, 0 otherwise.
    static int GetColumnCount(int mode);
    static std::string GetColumnHeader(int column, Language language, int mode);
    // The shown text of a cell in the model's mode; "Out of Bound" for a row
    // at or past the end.
    std::string GetCellText(unsigned row, int column) const;
    // Rebuilds the rows from the catalogue for the mode and table type.
    void FillRows();

    // Copies of rows; std::nullopt / empty text / false for a row or cell out
    // of range.
    std::optional<ParamRow> GetRow(unsigned row) const;
    std::vector<ParamRow> GetRows() const;
    std::string GetParamCell(unsigned row, int cell) const;
    bool SetParamCell(unsigned row, int cell, const std::string& text);
    std::string GetTraceCell(unsigned row, int cell) const;
    bool SetTraceCell(unsigned row, int cell, const std::string& text);
    std::string GetRowState(unsigned row) const;
    bool SetRowState(unsigned row, const std::string& state);

    // The catalogue. Its tables, row kinds, widths and presets are constant;
    // read option lists through KindOptions, which sees appended options.
    const ParamCatalogue& Catalogue() const;

    // Position of the option of the named kind that a display text names: a
    // whole option without ";", or either side of an option with one. -1 when
    // no option matches.
    int OptionIndexLookup(const std::string& kind, const std::string& text) const;
    // The option at a position in the model's language; empty text for an
    // unknown kind or a position outside the list.
    std::string OptionTextByIndex(const std::string& kind, int index) const;
    // The option texts of every entry with that name, in list order.
    std::vector<std::string> KindOptions(const std::string& kind) const;
    // The option count of the first entry with that name; -1 for none.
    int KindOptionCount(const std::string& kind) const;
    // Appends an option to the first entry with that name; the new option
    // count, or -1 when there is no such kind.
    int AppendKindOption(const std::string& kind, const std::string& option);

    // Row kinds and key columns. The process ends for a mode or table type
    // out of range and for a column that is not a key column of the mode; a
    // row or index out of range gives an empty text or -1.
    std::string GetRowKindText(int row, int column) const;
    std::string GetRowAccessText(int row, int column) const;
    int GetKeyColumnCount() const;
    int GetKeyColumn(int index) const;
    int GetKeyColumnIndex(int column) const;

private:
    // Guards rows_ and the option lists of catalogue_.ValueKinds.
    mutable std::mutex mutex_;
    std::vector<ParamRow> rows_;
    ParamCatalogue catalogue_;
    const int passCount_ = 1;
    const int rowRepeatCount_ = 0;
    std::atomic<Language> language_{Language::Chinese};
    std::atomic<int> modelMode_{0};
    std::atomic<int> tableType_{0};
};
