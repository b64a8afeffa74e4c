#pragma once

// The text of the column-state file: sections of named values in the form
//
//     [section]
//     name=value
//
// Names and values may hold any byte. The writer escapes, with a backslash,
// what would break that form: "\\" a backslash, "\n" a line feed, "\r" a
// carriage return, "\t" a tab, "\0" a zero byte, "\s" a blank at either end,
// and "\=", "\[", "\]", "\;", "\#" those characters. The reader takes any
// other "\x" as x and unescaped text as it stands, so a file written by hand
// ("Order=4, 5, 6") reads as expected. Blanks around names and values are not
// part of them; empty lines and lines that start with ";" or "#" are
// comments; values before the first section belong to a section named "";
// lines that are neither a section nor a value are skipped. A section or a
// name that comes again is merged into the first one, a later value winning.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace grid::state {

struct ColumnStateFileSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;  // in file order, names unique

    bool operator==(const ColumnStateFileSection&) const = default;
};

using ColumnStateFileSections = std::vector<ColumnStateFileSection>;  // in file order, names unique

ColumnStateFileSections ParseColumnStateFile(std::string_view text);
std::string FormatColumnStateFile(const ColumnStateFileSections& sections);

// The value of `name` in `section`, or nullptr.
const std::string* FindColumnStateValue(const ColumnStateFileSections& sections, std::string_view section,
                                        std::string_view name);
// Sets `name` in `section`, adding either at the end when missing.
void SetColumnStateValue(ColumnStateFileSections& sections, std::string_view section, std::string_view name,
                         std::string_view value);
// Removes the section with all its values.
void RemoveColumnStateSection(ColumnStateFileSections& sections, std::string_view section);

}  // namespace grid::state
