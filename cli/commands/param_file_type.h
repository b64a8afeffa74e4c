#pragma once

// Which devices a parameter file is for: a file holds one value per row of
// the table it was exported from, so its row count names the table types
// (and the device families) it fits. A file of another family is refused
// for a device before anything is sent to it.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/language.h"

namespace cli {

// The largest parameter table: every holding register a parameter.
inline constexpr std::size_t kMaxParamFileRows = 512;

// The rows of a parameter table type (1 to 6); 0 for another number.
std::size_t TableRowCount(int table_type);

// The rows of the table a parameter file was made for; nothing when no
// table size up to kMaxParamFileRows reads it.
std::optional<std::size_t> ParamFileRows(const std::string& bytes);

// The device family of a table type, as a noun with its article
// ("a motor drive").
std::string FamilyText(int table_type, Language language);

// The families whose tables have `rows` rows ("a motor drive or an
// encoder"); "no known device" when none has.
std::string FamiliesWithRows(std::size_t rows, Language language);

// Refuses a file for a device whose table has another row count: the
// file's family and the device's type and family in words; empty when the
// file fits.
std::string FileTypeMismatch(std::size_t file_rows, int table_type, const std::string& device_type, Language language);

}  // namespace cli
