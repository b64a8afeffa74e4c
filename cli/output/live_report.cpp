#include "cli/output/live_report.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <algorithm>
#include <ostream>

#include "cli/cli_texts.h"
#include "cli/output/terminal_text.h"
#include "cli/output/utf8_text.h"

namespace cli {

namespace {

QString ReportText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string CompareSummaryText(int total, int same, int differ, int failed, Language l) {
    return std::to_string(total) + Pick(l, " device(s): ", " 台设备：") + std::to_string(same) +
           Pick(l, " match, ", " 一致，") + std::to_string(differ) + Pick(l, " differ, ", " 不同，") +
           std::to_string(failed) + Pick(l, " failed", " 失败");
}

}  // namespace

LiveReport::LiveReport(std::ostream& out, std::vector<std::string> labels, bool json, bool compare, Language language)
    : out_(out), results_(&out), labels_(std::move(labels)), json_(json), compare_(compare), language_(language) {
    for (const std::string& label : labels_) label_width_ = std::max(label_width_, TextWidth(TerminalText(label)));
}

std::string LiveReport::ResultLine(std::size_t index, const DeviceOutcome& o) const {
    const std::string label = index < labels_.size() ? labels_[index] : std::string();
    const char* result = o.ok ? "OK" : (o.differs ? "DIFFERS" : "FAILED");
    if (json_) {
        QJsonObject object = o.json;
        for (const auto& [key, value] : o.json_fields) object.insert(ReportText(key), ReportText(value));
        for (const std::string& key : json_keys_) {
            const QString name = ReportText(key);
            if (object.contains(name)) continue;
            if (key != "outcome") {
                object.insert(name, QJsonValue::Null);
            } else {
                object.insert(name, QString::fromLatin1(!o.started ? "not started" : (o.ok ? "done" : "failed")));
            }
        }
        object.insert("device", ReportText(label));
        object.insert("result", QString::fromLatin1(result));
        object.insert("reason", ReportText(o.reason));
        return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
    const std::string shown = TerminalText(label);
    const std::string lead = shown + std::string(label_width_ - std::min(label_width_, TextWidth(shown)) + 2, ' ');
    // The reason may carry a device's own text.
    if (o.reason_first) return lead + TerminalText(o.reason) + (o.ok ? " OK" : ": FAILED");
    std::string line = lead + result;
    if (o.ok) return o.reason.empty() ? line : line + " (" + TerminalText(o.reason) + ")";
    return line + ": " + TerminalText(o.reason);
}

void LiveReport::Device(std::size_t index, const DeviceOutcome& outcome) {
    if (outcome.ok) {
        ++ok_;
    } else if (outcome.differs) {
        ++differ_;
    } else {
        ++failed_;
    }
    if (before_) before_();
    out_ << outcome.output;
    out_.flush();
    *results_ << ResultLine(index, outcome) << "\n";
    results_->flush();
}

int LiveReport::Finish() {
    const int total = ok_ + differ_ + failed_;
    if (before_) before_();
    if (json_) {
        QJsonObject counts;
        counts.insert("devices", total);
        counts.insert("ok", ok_);
        if (compare_) counts.insert("differ", differ_);
        counts.insert("failed", compare_ ? failed_ : failed_ + differ_);
        QJsonObject summary;
        summary.insert("summary", counts);
        *results_ << QJsonDocument(summary).toJson(QJsonDocument::Compact).toStdString() << "\n";
    } else if (compare_) {
        *results_ << CompareSummaryText(total, ok_, differ_, failed_, language_) << "\n";
    } else {
        *results_ << SummaryText(total, ok_, differ_ + failed_, language_) << "\n";
    }
    results_->flush();
    return ok_ == total ? 0 : 1;
}

}  // namespace cli
