#pragma once

// `params diff`: what a device holds against a parameter file. The file is
// read as an import reads it (for the device's table, every value in its
// row's range); a parameter differs where the import would put another
// text into the row than the device's current value: option rows compare
// as their texts, free numbers as the numbers the file holds.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QJsonObject>

#include "params/transfer/param_file.h"
#include "params/transfer/param_transfer.h"
#include "params/param_table_model.h"
#include "platform/language.h"

namespace cli {

struct ParamDifference {
    std::string pn;
    std::string name;         // as the parameter page shows it
    std::string file_text;    // the file's value as the page would show it
    std::string device_text;  // the device's current value
};

struct ParamComparison {
    std::string error;  // not empty: the file does not fit the device's table
    std::vector<ParamDifference> differences;
};

// The number of rows of a table type's parameter table (0: no table).
std::size_t ParamTableRows(int table_type);

// The entries of a file's bytes for a table type; nothing when the file is
// not one of that table's.
std::optional<std::vector<params::ParamFileEntry>> ParamFileEntriesFor(const std::string& bytes, int table_type);

// The refusal of a file that is no parameter file of the device's table.
std::string WrongTableText(const std::string& path, const std::string& device_type, int table_type, Language language);

// Compares the file's entries with the table as shown (`rows`, with the
// device's current values), for the model of the table type.
ParamComparison CompareWithFile(const ParamTableModel& model, int table_type, const std::vector<params::ShownRow>& rows,
                                std::span<const params::ParamFileEntry> entries, Language language);

// The differences of one device as lines for a terminal (each beginning
// with the device's label) and as JSON members ("differences": an array of
// {pn, name, file, device}).
std::string DifferenceLines(const std::string& label, const std::vector<ParamDifference>& differences);
QJsonObject DifferenceJson(const std::vector<ParamDifference>& differences);
// "N parameter(s) differ from the file".
std::string DifferCountText(std::size_t count, Language language);

}  // namespace cli
