#include "cli/output/output.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>

#include "cli/output/terminal_text.h"

namespace cli {

namespace {

// The length of the UTF-8 sequence that begins `text` at `at`; 0 when it is
// not a valid one.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    if (first < 0x80) return 1;
    if (first >= 0xC2 && first <= 0xDF) length = 2;
    if (first >= 0xE0 && first <= 0xEF) length = 3;
    if (first >= 0xF0 && first <= 0xF4) length = 4;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

std::string CompactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::size_t Width(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        // A three- or four-byte character (CJK) takes two columns.
        width += length >= 3 ? 2 : 1;
        at += length == 0 ? 1 : length;
    }
    return width;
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
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - Width(row[c]) + 2, ' ');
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
