#include "cli/commands/param_diff.h"

#include <QJsonArray>
#include <QString>
#include <algorithm>

#include "catalogue/param_catalogue.h"
#include "cli/cli_texts.h"
#include "cli/output/terminal_text.h"
#include "params/transfer/param_values.h"

namespace cli {

namespace {

QString DiffText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::size_t ParamTableRows(int table_type) {
    if (table_type == 0) return 0;
    ParamTableModel model;
    model.SetModelMode(1);
    model.SetTableType(table_type);
    model.FillRows();
    return model.GetRowCount();
}

std::optional<std::vector<params::ParamFileEntry>> ParamFileEntriesFor(const std::string& bytes, int table_type) {
    const std::size_t rows = ParamTableRows(table_type);
    if (rows == 0) return std::nullopt;
    return params::DecodeParamFile(bytes, rows);
}

std::string WrongTableText(const std::string& path, const std::string& device_type, int table_type, Language l) {
    return Pick(l, "not a parameter file of the device's type ", "不是该设备类型的参数文件：") +
           TerminalText(device_type) + Pick(l, " (a table of ", "（参数表共 ") +
           std::to_string(ParamTableRows(table_type)) + Pick(l, " parameters): ", " 个参数）：") +
           Quoted(TerminalText(path));
}

ParamComparison CompareWithFile(const ParamTableModel& model, int table_type, const std::vector<params::ShownRow>& rows,
                                std::span<const params::ParamFileEntry> entries, Language l) {
    ParamComparison result;
    std::vector<std::string> current;
    current.reserve(rows.size());
    for (const params::ShownRow& row : rows) current.push_back(row[CurrentValue]);
    const params::ImportResult imported = params::ImportTexts(model, table_type, entries, current);
    if (imported.refusedRow >= 0) {
        result.error = params::OutOfRangeText(imported.refusedPn, l);
        return result;
    }
    const std::size_t count = std::min(imported.texts.size(), rows.size());
    for (std::size_t r = 0; r < count; ++r) {
        if (!imported.texts[r] || *imported.texts[r] == current[r]) continue;
        result.differences.push_back({rows[r][PN], rows[r][Name], *imported.texts[r], current[r]});
    }
    return result;
}

std::string DifferenceLines(const std::string& label, const std::vector<ParamDifference>& differences) {
    std::string lines;
    for (const ParamDifference& d : differences) {
        lines += TerminalText(label) + "  " + TerminalText(d.pn) + "  " + TerminalText(d.name) +
                 "  file: " + TerminalText(d.file_text) + "  device: " + TerminalText(d.device_text) + "\n";
    }
    return lines;
}

QJsonObject DifferenceJson(const std::vector<ParamDifference>& differences) {
    QJsonArray array;
    for (const ParamDifference& d : differences) {
        QJsonObject item;
        item.insert("pn", DiffText(d.pn));
        item.insert("name", DiffText(d.name));
        item.insert("file", DiffText(d.file_text));
        item.insert("device", DiffText(d.device_text));
        array.append(item);
    }
    QJsonObject members;
    members.insert("differences", array);
    return members;
}

std::string DifferCountText(std::size_t count, Language l) {
    return std::to_string(count) + Pick(l, " parameter(s) differ from the file", " 个参数与文件不同");
}

}  // namespace cli
