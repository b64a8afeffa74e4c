#include "params/transfer/param_file.h"

#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "params/param_table_model.h"

namespace params {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

void AppendWord(std::string& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((word >> (8 * i)) & 0xFFu));
}

std::uint32_t WordAt(std::string_view bytes, std::size_t index) {
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | static_cast<unsigned char>(bytes[index * 4 + static_cast<std::size_t>(i)]);
    return word;
}

bool IsDeviceTypeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::uint32_t ParamFileCheckWord(std::span<const std::int32_t> numbers, std::span<const std::int32_t> values) {
    std::uint32_t c = 0xFFFFFFFFu;
    const auto feed = [&c](std::int32_t word) {
        c ^= static_cast<std::uint32_t>(word);
        for (int round = 0; round < 8; ++round) {
            // Shift right keeping the top bit.
            const std::uint32_t shifted = (c >> 1) | (c & 0x80000000u);
            c = (c & 1u) != 0 ? shifted ^ kPolynomial : shifted;
        }
    };
    for (std::int32_t w : numbers) feed(w);
    for (std::int32_t w : values) feed(w);
    return ~c;
}

std::string EncodeParamFile(std::span<const std::int32_t> numbers, std::span<const std::int32_t> values) {
    std::string out;
    out.reserve((numbers.size() + values.size() + 1) * 4);
    for (std::int32_t w : numbers) AppendWord(out, static_cast<std::uint32_t>(w));
    for (std::int32_t w : values) AppendWord(out, static_cast<std::uint32_t>(w));
    AppendWord(out, ParamFileCheckWord(numbers, values));
    return out;
}

std::optional<std::vector<ParamFileEntry>> DecodeParamFile(std::string_view bytes, std::size_t rowCount) {
    if (rowCount > (bytes.size() / 8) || bytes.size() < rowCount * 8 + 4) return std::nullopt;
    std::vector<std::int32_t> numbers(rowCount);
    std::vector<std::int32_t> values(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) {
        numbers[i] = static_cast<std::int32_t>(WordAt(bytes, i));
        values[i] = static_cast<std::int32_t>(WordAt(bytes, rowCount + i));
    }
    if (WordAt(bytes, 2 * rowCount) != ParamFileCheckWord(numbers, values)) return std::nullopt;
    std::vector<ParamFileEntry> entries(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) {
        if (numbers[i] < 0 || static_cast<std::size_t>(numbers[i]) >= rowCount) return std::nullopt;
        entries[i] = {numbers[i], values[i]};
    }
    return entries;
}

ParamFileWords ExportWords(const ParamTableModel& model, const std::vector<std::string>& currentTexts) {
    ParamFileWords words;
    for (std::size_t i = 0; i < currentTexts.size(); ++i) {
        const int row = static_cast<int>(i);
        const std::string kind = model.GetRowKindText(row, SetValue);
        words.numbers.push_back(row);
        words.values.push_back(kind == kEditStyle ? DecimalConversion(currentTexts[i])
                                                  : model.OptionIndexLookup(kind, currentTexts[i]));
    }
    return words;
}

ImportResult ImportTexts(const ParamTableModel& model, int tableType, std::span<const ParamFileEntry> entries,
                         const std::vector<std::string>& currentTexts) {
    ImportResult result;
    const std::size_t rows = model.GetRowCount();
    result.texts.resize(rows);
    const auto refuse = [&](int row) {
        result.refusedRow = row;
        result.refusedPn = model.GetParamCell(static_cast<unsigned>(row), PN);
        result.texts.assign(rows, std::nullopt);
        return result;
    };
    for (const ParamFileEntry& entry : entries) {
        if (entry.number < 0 || static_cast<std::size_t>(entry.number) >= rows) continue;
        const int row = entry.number;
        const std::size_t index = static_cast<std::size_t>(row);
        const std::int32_t value = entry.value;
        const std::string kind = model.GetRowKindText(row, SetValue);
        if (kind == kEditStyle) {
            if (model.GetRowAccessText(row, SetValue) != kWritable) continue;
            std::string text = std::to_string(value);
            const bool devicesOwn = index < currentTexts.size() && text == currentTexts[index];
            if (!devicesOwn && !InRowRange(model, row, tableType, value)) return refuse(row);
            result.texts[index] = std::move(text);
            continue;
        }
        if (value == -1) continue;  // exported from a text that matched no option
        const int count = model.KindOptionCount(kind);
        if (value < 0 || value >= count) return refuse(row);
        result.texts[index] = model.OptionTextByIndex(kind, value);
    }
    return result;
}

std::string ParamFileFilter(std::string_view deviceType, Language language) {
    const std::string title = Pick(language, "Parameter Files (*.", "参数文件(*.");
    const std::string suffix = ParamFileSuffix(deviceType);
    if (suffix.empty()) return title.substr(0, title.size() - 1) + ")";
    return title + suffix + ")";
}

std::string ParamFileSuffix(std::string_view deviceType) {
    bool usable = !deviceType.empty() && deviceType.size() <= 32;
    for (char c : deviceType) usable = usable && IsDeviceTypeCharacter(c);
    return usable ? std::string(deviceType) : std::string();
}

}  // namespace params
