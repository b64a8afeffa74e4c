#include "params/transfer/param_values.h"

#include "params/transfer/param_registers.h"
#include "params/param_table_model.h"

namespace params {

namespace {

constexpr std::string_view kUnknownEnglish = "=(Unknown parameter)";
constexpr std::string_view kUnknownChinese = "=(未知参数)";

// The image value as the unsigned number that option positions are compared with.
std::uint64_t OptionPosition(std::int32_t imageValue, int tableType) {
    if (IsWideTableType(tableType)) return static_cast<std::uint32_t>(imageValue);
    return static_cast<std::uint16_t>(imageValue);
}

std::string RowCell(const ParamTableModel& model, int row, int cell) {
    return model.GetParamCell(static_cast<unsigned>(row), cell);
}

}  // namespace

std::string PlaceholderText(std::int64_t value, Language language) {
    return std::to_string(value) + std::string(language == Language::English ? kUnknownEnglish : kUnknownChinese);
}

std::optional<std::int64_t> ParsePlaceholder(std::string_view text) {
    for (std::string_view suffix : {kUnknownEnglish, kUnknownChinese}) {
        if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
            const std::string_view number = text.substr(0, text.size() - suffix.size());
            if (number.find_first_of(" \t\r\n+") != std::string_view::npos) return std::nullopt;
            return ParseWholeNumber(number);
        }
    }
    return std::nullopt;
}

RenderedCells RenderValueCell(ParamTableModel& model, int row, std::int32_t imageValue, int tableType,
                              const std::function<void()>& warn) {
    const std::string kind = model.GetRowKindText(row, SetValue);
    const std::string access = model.GetRowAccessText(row, SetValue);
    RenderedCells cells;
    if (kind == kEditStyle) {
        if (access == kWritable) {
            cells.setValue = std::to_string(imageValue);
            cells.currentValue = cells.setValue;
        }
        return cells;
    }
    std::int64_t count = model.KindOptionCount(kind);
    if (count < 0) return cells;
    const std::uint64_t position = OptionPosition(imageValue, tableType);
    if (position < static_cast<std::uint64_t>(count)) {
        cells.setValue = model.OptionTextByIndex(kind, static_cast<int>(position));
        cells.currentValue = cells.setValue;
        return cells;
    }
    if (warn) warn();
    const Language language = model.GetLanguage();
    if (position >= static_cast<std::uint64_t>(kPlaceholderOptionLimit)) {
        // Too far for the option list: the number itself, in both cells.
        const std::int64_t shown = IsWideTableType(tableType) ? imageValue : static_cast<std::int64_t>(position);
        cells.setValue = PlaceholderText(shown, language);
        cells.currentValue = cells.setValue;
        return cells;
    }
    while (static_cast<std::uint64_t>(count) <= position) {
        model.AppendKindOption(kind, PlaceholderText(count, language));
        ++count;
    }
    cells.currentValue = PlaceholderText(static_cast<std::int64_t>(position), language);
    return cells;
}

std::string ReadValueText(const ParamTableModel& model, int row, std::int32_t imageValue, int tableType) {
    const std::string kind = model.GetRowKindText(row, SetValue);
    if (kind == kEditStyle) return std::to_string(imageValue);
    const std::uint64_t position = OptionPosition(imageValue, tableType);
    const int count = model.KindOptionCount(kind);
    if (count > 0 && position < static_cast<std::uint64_t>(count)) {
        return model.OptionTextByIndex(kind, static_cast<int>(position));
    }
    const std::int64_t shown = IsWideTableType(tableType) ? imageValue : static_cast<std::int64_t>(position);
    return PlaceholderText(shown, model.GetLanguage());
}

bool InRowRange(const ParamTableModel& model, int row, int tableType, std::int64_t value) {
    if (!FitsRegister(tableType, value)) return false;
    const auto minimum = ParseWholeNumber(RowCell(model, row, MinValue));
    const auto maximum = ParseWholeNumber(RowCell(model, row, MaxValue));
    return !(minimum && value < *minimum) && !(maximum && value > *maximum);
}

SetValueCheck CheckSetValues(const ParamTableModel& model, int tableType, const std::vector<std::string>& setTexts,
                             const std::vector<std::string>& currentTexts) {
    SetValueCheck check;
    check.values.resize(setTexts.size());
    const auto fail = [&](SetValueError error, int row) {
        check.error = error;
        check.row = row;
        check.pn = RowCell(model, row, PN);
        check.values.clear();
        return check;
    };
    for (size_t i = 0; i < setTexts.size(); ++i) {
        const int row = static_cast<int>(i);
        if (model.GetRowAccessText(row, SetValue) != kWritable) continue;
        if (!ParamAddress(RowCell(model, row, PN), tableType)) continue;
        const std::string& text = setTexts[i];
        const std::string kind = model.GetRowKindText(row, SetValue);
        if (kind == kEditStyle) {
            if (text.empty() || text == kNoValueText) return fail(SetValueError::NoValue, row);
            const auto value = ParseWholeNumber(text);
            if (!value) return fail(SetValueError::NotNumber, row);
            if (!FitsRegister(tableType, *value)) return fail(SetValueError::OutOfRange, row);
            const bool devicesOwn = i < currentTexts.size() && text == currentTexts[i];
            if (!devicesOwn && !InRowRange(model, row, tableType, *value)) return fail(SetValueError::OutOfRange, row);
            check.values[i] = static_cast<std::int32_t>(*value);
            continue;
        }
        if (text.empty()) continue;  // the device's value stays
        const int index = model.OptionIndexLookup(kind, text);
        if (index >= 0) {
            check.values[i] = index;
            continue;
        }
        const auto placeholder = ParsePlaceholder(text);
        if (!placeholder) return fail(SetValueError::NoOption, row);
        if (!FitsRegister(tableType, *placeholder)) return fail(SetValueError::OutOfRange, row);
        check.values[i] = static_cast<std::int32_t>(*placeholder);
    }
    return check;
}

SetValueMessage SetValueErrorMessage(const SetValueCheck& check, Language language) {
    const bool english = language == Language::English;
    SetValueMessage message;
    message.caption = english ? "Write Value Error" : "写入值错误";
    switch (check.error) {
        case SetValueError::NoValue:
            message.text =
                english ? "Register " + check.pn + " has no value to write!" : "寄存器 " + check.pn + " 未写入值！";
            break;
        case SetValueError::NotNumber:
        case SetValueError::NoOption:
            message.text =
                english ? "Register " + check.pn + " has an invalid value!" : "寄存器 " + check.pn + " 的值无效！";
            break;
        case SetValueError::OutOfRange:
            message.text = OutOfRangeText(check.pn, language);
            break;
        case SetValueError::None:
            break;
    }
    return message;
}

std::string OutOfRangeText(const std::string& pn, Language language) {
    return language == Language::English ? "Register " + pn + " value is out of range!"
                                         : "寄存器 " + pn + " 的值超出范围！";
}

}  // namespace params
