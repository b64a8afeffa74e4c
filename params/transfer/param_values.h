#pragma once

// The texts of a parameter's value cells and their register values: how a
// device value is shown when the table is built and when it is read again,
// and how the set values become the numbers that an upload writes.
//
// Option values that the catalogue does not list get placeholder options
// "n=(Unknown parameter)" ("n=(未知参数)"), appended to the kind's option list
// of the page's own catalogue copy, so that a later read finds them and an
// upload writes the value back unchanged. The list grows only up to
// kPlaceholderOptionLimit options; a value beyond it is shown as its number
// with the placeholder text and is not added to the list.

#include "platform/language.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ParamTableModel;

namespace params {

inline constexpr const char* kEditStyle = "edit_style";
inline constexpr const char* kWritable = "writable";
inline constexpr const char* kNoValueText = "---";

// Option lists are extended with placeholders only below this many options.
inline constexpr std::int64_t kPlaceholderOptionLimit = 256;

// "n=(Unknown parameter)" in English, "n=(未知参数)" in Chinese.
std::string PlaceholderText(std::int64_t value, Language language);
// The number of a placeholder text in either language; nothing for any other text.
std::optional<std::int64_t> ParsePlaceholder(std::string_view text);

// The value cells of one row as the table fill shows them; a cell without a
// text keeps what it held.
struct RenderedCells {
    std::optional<std::string> setValue;
    std::optional<std::string> currentValue;
};

// Renders model row `row` from its image value (the value as ImageValue reads
// it for the table type). An option value that the kind does not list calls
// `warn` once before the kind is extended.
RenderedCells RenderValueCell(ParamTableModel& model, int row, std::int32_t imageValue, int tableType,
                              const std::function<void()>& warn);

// The text that a read shows for a writable row: "%d" for a free number, the
// option text (or the placeholder text beyond the list) for an option row.
std::string ReadValueText(const ParamTableModel& model, int row, std::int32_t imageValue, int tableType);

// Why a set value cannot be written.
enum class SetValueError { None, NoValue, NotNumber, NoOption, OutOfRange };

struct SetValueCheck {
    SetValueError error = SetValueError::None;
    int row = -1;    // the first offending model row
    std::string pn;  // its PN text
    // Per model row: the value to write, or nothing to keep the image words
    // (read-only rows, option rows without a set value).
    std::vector<std::optional<std::int32_t>> values;
};

// Whether a free number fits the register and lies within the row's minimum
// and maximum where those cells hold numbers.
bool InRowRange(const ParamTableModel& model, int row, int tableType, std::int64_t value);

// Checks the set values (one text per model row, in row order) and converts
// them. Free numbers must be whole numbers that the register holds and, when
// they differ from the row's current value (what the device holds), lie
// within the row's minimum and maximum: a device's own value is written back
// as it is. Option texts must name an option of the row's kind (or be a
// placeholder).
SetValueCheck CheckSetValues(const ParamTableModel& model, int tableType, const std::vector<std::string>& setTexts,
                             const std::vector<std::string>& currentTexts);

// "Register PN value is out of range!" in the language.
std::string OutOfRangeText(const std::string& pn, Language language);

// The message of a failed check: caption and text in the language.
struct SetValueMessage {
    std::string caption;
    std::string text;
};
SetValueMessage SetValueErrorMessage(const SetValueCheck& check, Language language);

}  // namespace params
