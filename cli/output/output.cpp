#include "cli/output/output.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>

#include "cli/output/terminal_text.h"
#include "cli/output/utf8_text.h"

namespace cli {

namespace {

std::string CompactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& fields) {
    QJsonObject object;
    for (const auto& [key, value] : fields) object.insert(QString::fromStdString(key), QString::fromStdString(value));
    return CompactJson(object);
}

std::string TableText(const std::vector<std::vector<std::string>>& raw_rows) {
    // A cell may hold a device's or a file's text: shown with its control
    // characters escaped, and measured so.
    std::vector<std::vector<std::string>> rows;
    rows.reserve(raw_rows.size());
    for (const auto& raw : raw_rows) {
        std::vector<std::string> row;
        row.reserve(raw.size());
        for (const std::string& cell : raw) row.push_back(TerminalText(cell));
        rows.push_back(std::move(row));
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], TextWidth(row[c]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - TextWidth(row[c]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

std::string ProgressLine(int done, int total, const std::string& what) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    return "\r" + what + " [" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kWidth - filled), ' ') + "] " + std::to_string(done) + "/" +
           std::to_string(total);
}

}  // namespace cli
