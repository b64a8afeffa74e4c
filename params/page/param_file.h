#pragma once

// The parameter file: the current values of a page's table, keyed by row
// number. Little-endian signed 32-bit words: N row numbers (0 to N - 1),
// N values, then the check word over those 2 x N words; 8 x N + 4 bytes.
// A free number is stored as its number, an option as its position in the
// kind's list (-1 when the shown text matches no option).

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

// The values of a file for a table of `rowCount` rows: nothing unless the
// file is exactly 8 x rowCount + 4 bytes long, its check word matches and row
// number i is i.
std::optional<std::vector<std::int32_t>> DecodeParamFile(std::string_view bytes, std::size_t rowCount);

// The words an export writes for the current-value texts (one per model row).
struct ParamFileWords {
    std::vector<std::int32_t> numbers;
    std::vector<std::int32_t> values;
};
ParamFileWords ExportWords(const ParamTableModel& model, const std::vector<std::string>& currentTexts);

// The set-value texts an import gives each model row (nothing: the row keeps
// its text): option rows get their option's text in the model's language,
// writable free-number rows "%d" of the value; read-only free-number rows
// and option rows stored as -1 are skipped. Nothing at all when an option
// value lies outside its kind's list.
std::optional<std::vector<std::optional<std::string>>> ImportTexts(const ParamTableModel& model,
                                                                   std::span<const std::int32_t> values);

// The file dialogs' name filter: "Parameter Files (*.X)" ("参数文件(*.X)")
// for a device type X of 1 to 32 letters, digits, '_' and '-'; any other
// text offers every file.
std::string ParamFileFilter(std::string_view deviceType, int language);

}  // namespace params
