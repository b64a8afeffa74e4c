#pragma once

// The parameter file: the current values of a page's table, keyed by row
// number. Little-endian signed 32-bit words: N row numbers (0 to N - 1),
// N values, then the check word over those 2 x N words; 8 x N + 4 bytes.
// A free number is stored as its number, an option as its position in the
// kind's list (-1 when the shown text matches no option).

#include "platform/language.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ParamTableModel;

namespace params {

// The check word over the row numbers, then the values: a CRC-32 walk with an
// arithmetic shift and 8 rounds per 32-bit word.
std::uint32_t ParamFileCheckWord(std::span<const std::int32_t> numbers, std::span<const std::int32_t> values);

// The file's bytes for the numbers and values (equal counts).
std::string EncodeParamFile(std::span<const std::int32_t> numbers, std::span<const std::int32_t> values);

// One entry of a file: a row number and its value.
struct ParamFileEntry {
    std::int32_t number;
    std::int32_t value;
    friend bool operator==(const ParamFileEntry&, const ParamFileEntry&) = default;
};

// The entries of a file for a table of `rowCount` rows, in file order:
// nothing unless the file holds at least 8 x rowCount + 4 bytes, the check
// word matches and every row number names a row of the table. Bytes after
// the check word are ignored; the rows may come in any order.
std::optional<std::vector<ParamFileEntry>> DecodeParamFile(std::string_view bytes, std::size_t rowCount);

// The words an export writes for the current-value texts (one per model row).
struct ParamFileWords {
    std::vector<std::int32_t> numbers;
    std::vector<std::int32_t> values;
};
ParamFileWords ExportWords(const ParamTableModel& model, const std::vector<std::string>& currentTexts);

// What an import does to the set values.
struct ImportResult {
    // The first entry whose value its row cannot take: the model row, -1 when
    // every value fits. Then nothing is imported.
    int refusedRow = -1;
    std::string refusedPn;
    // Per model row: the new set-value text, or nothing to keep the row's text.
    std::vector<std::optional<std::string>> texts;
};

// Applies the entries by row number, in file order: option rows get their
// option's text in the model's language, writable free-number rows "%d" of
// the value; read-only free-number rows and option rows stored as -1 (an
// export of a text that matched no option) are skipped. A value outside its
// row's range refuses the whole file: an option beyond the kind's list, a
// free number that the register or the row's limits do not take, unless it
// is the row's current value (the device's own value, as an export wrote it).
ImportResult ImportTexts(const ParamTableModel& model, int tableType, std::span<const ParamFileEntry> entries,
                         const std::vector<std::string>& currentTexts);

// The file dialogs' name filter: "Parameter Files (*.X)" ("参数文件(*.X)")
// for a device type X of 1 to 32 letters, digits, '_' and '-'; any other
// text offers every file.
std::string ParamFileFilter(std::string_view deviceType, Language language);

// The extension of a parameter file for the device type, without its dot:
// the type itself where the filter above names it, else empty.
std::string ParamFileSuffix(std::string_view deviceType);

}  // namespace params
