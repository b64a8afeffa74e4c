// Parameter files: the reader for every table size, and the import of the
// values that a file with a matching check word carries. The first byte
// picks the page's table type (0: a page whose table was never filled).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "params/transfer/param_file.h"
#include "params/param_table_model.h"

namespace {

const ParamTableModel& Model(int tableType) {
    static std::array<std::unique_ptr<ParamTableModel>, 7> models;
    auto& model = models[static_cast<std::size_t>(tableType)];
    if (!model) {
        model = std::make_unique<ParamTableModel>();
        model->SetLanguage(LanguageFromIndex(tableType % 2));
        model->SetModelMode(1);
        model->SetTableType(tableType);
        if (tableType != 0) model->FillRows();
    }
    return *model;
}

void Import(const ParamTableModel& model, int tableType, std::string_view bytes, std::size_t rows) {
    const auto entries = params::DecodeParamFile(bytes, rows);
    // Current values that match some of the file's values, so that both
    // sides of the range rule are reached.
    std::vector<std::string> current(rows);
    for (std::size_t i = 0; entries && i < entries->size(); i += 2) current[i] = std::to_string((*entries)[i].value);
    if (entries && !entries->empty()) params::ImportTexts(model, tableType, *entries, current);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int tableType = data[0] % 7;
    const ParamTableModel& model = Model(tableType);
    const std::size_t rows = model.GetRowCount();
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    Import(model, tableType, file, rows);

    // The same words with row numbers and a check word that fit, so that the
    // values reach the import; the rows in reverse order.
    std::vector<std::int32_t> numbers(rows);
    std::vector<std::int32_t> values(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        numbers[i] = static_cast<std::int32_t>(rows - 1 - i);
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = i * 4 + b;
            word |= static_cast<std::uint32_t>(at < file.size() ? static_cast<unsigned char>(file[at]) : 0) << (8 * b);
        }
        values[i] = static_cast<std::int32_t>(word);
    }
    Import(model, tableType, params::EncodeParamFile(numbers, values), rows);
    return 0;
}
