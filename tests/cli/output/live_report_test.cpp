// The live report: a device's lines and its result as soon as it ended,
// the labels in one column, the summary and the status last.

#include "cli/output/live_report.h"

#include "cli/output/output.h"
#include "cli/output/progress_drawer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

namespace cli {
namespace {

TEST(LiveReport, WritesEachDeviceWhenItEndsAndTheSummaryLast) {
    std::ostringstream out;
    LiveReport report(out, {"192.0.2.10", "02:00:00:00:00:0b"}, false, false, Language::English);
    int cleared = 0;
    report.SetBeforeWrite([&] { ++cleared; });
    report.Device(1, {false, "Device connection error.", {}});
    EXPECT_EQ(out.str(), "02:00:00:00:00:0b  FAILED: Device connection error.\n");
    report.Device(0, {true, "/tmp/x", "== 192.0.2.10 ==\ntable\n"});
    EXPECT_EQ(report.Finish(), 1);
    EXPECT_EQ(out.str(),
              "02:00:00:00:00:0b  FAILED: Device connection error.\n"
              "== 192.0.2.10 ==\ntable\n"
              "192.0.2.10         OK (/tmp/x)\n"
              "2 device(s): 1 OK, 1 failed\n");
    EXPECT_EQ(cleared, 3);
}

TEST(LiveReport, AComparisonCountsTheDevicesThatDifferApart) {
    std::ostringstream text;
    LiveReport report(text, {"a", "b", "c"}, false, true, Language::English);
    DeviceOutcome differs{false, "2 parameter(s) differ from the file", "a  P0.01  x  file: 1  device: 2\n"};
    differs.differs = true;
    report.Device(0, differs);
    report.Device(1, {true, {}, {}});
    report.Device(2, {false, "Device connection error.", {}});
    EXPECT_EQ(report.Finish(), 1);
    EXPECT_NE(text.str().find("a  DIFFERS: 2 parameter(s) differ from the file\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("3 device(s): 1 match, 1 differ, 1 failed\n"), std::string::npos) << text.str();

    std::ostringstream json;
    LiveReport as_json(json, {"a\x1b[2J"}, true, true, Language::English);
    QJsonObject members;
    members.insert("differences", QJsonObject());
    differs.json = members;
    differs.output.clear();
    as_json.Device(0, differs);
    EXPECT_EQ(as_json.Finish(), 1);
    std::istringstream lines(json.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const QJsonObject device = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_EQ(device.value("device").toString().toStdString(), "a\x1b[2J");
    EXPECT_EQ(device.value("result").toString(), "DIFFERS");
    EXPECT_TRUE(device.contains("differences"));
    ASSERT_TRUE(std::getline(lines, line));
    const QJsonObject summary = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_EQ(summary.value("summary").toObject().value("differ").toInt(), 1);
}

TEST(LiveReport, ResultsCanGoToAStreamOfTheirOwn) {
    std::ostringstream out;
    std::ostringstream err;
    LiveReport report(out, {"192.0.2.10"}, false, false, Language::English);
    report.SetResultStream(err);
    report.Device(0, {true, {}, "the log\x1b[2J as it is"});
    EXPECT_EQ(report.Finish(), 0);
    EXPECT_EQ(out.str(), "the log\x1b[2J as it is");
    EXPECT_EQ(err.str(), "192.0.2.10  OK\n1 device(s): 1 OK, 0 failed\n");
}

TEST(LiveReport, ALabelAndAReasonFromADeviceAreShownEscaped) {
    std::ostringstream out;
    LiveReport report(out, {"io\x1b]0;x\x07", "b"}, false, false, Language::English);
    report.Device(0, {true, {}, {}});
    report.Device(1, {false, "refused\x1b[2J", {}});
    EXPECT_EQ(out.str(), "io\\x1b]0;x\\x07  OK\nb               FAILED: refused\\x1b[2J\n");
}

// Every object holds the command's keys: null where a device has no value,
// and an outcome that says whether it ever began.
TEST(LiveReport, EveryJsonObjectHoldsTheCommandsKeys) {
    std::ostringstream out;
    LiveReport report(out, {"a", "b", "c"}, true, false, Language::English);
    report.SetJsonKeys({"log", "outcome"});
    DeviceOutcome with_log(true, {}, {});
    with_log.json_fields.emplace_back("log", "boot");
    DeviceOutcome never(false, "interrupted, nothing done", {});
    never.started = false;
    report.Device(0, with_log);
    report.Device(1, {false, "Device connection error.", {}});
    report.Device(2, never);
    const struct {
        bool has_log;
        const char* outcome;
    } expected[] = {{true, "done"}, {false, "failed"}, {false, "not started"}};
    std::istringstream lines(out.str());
    std::string line;
    for (const auto& e : expected) {
        ASSERT_TRUE(std::getline(lines, line));
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_TRUE(o.contains("log")) << line;
        EXPECT_EQ(o.value("log").isNull(), !e.has_log) << line;
        EXPECT_EQ(o.value("outcome").toString().toStdString(), e.outcome) << line;
    }
}

// The progress line is blanked over the columns it took on the terminal: a
// Chinese word takes two columns a character, not three.
TEST(ProgressDrawer, ClearsTheColumnsTheLineTook) {
    const struct {
        std::string what;
        std::size_t columns;
    } cases[] = {{"devices", 7}, {"设备", 4}, {"é", 1}};
    for (const auto& c : cases) {
        std::ostringstream err;
        ProgressDrawer drawer(err);
        const std::string line = ProgressLine(1, 2, c.what);
        drawer.Draw(line);
        drawer.Clear();
        // " [", the 30 columns of the bar, "] 1/2".
        const std::size_t columns = c.columns + 2 + 30 + 5;
        EXPECT_EQ(err.str(), line + "\r" + std::string(columns, ' ') + "\r") << c.what;
        drawer.Clear();
        EXPECT_EQ(err.str(), line + "\r" + std::string(columns, ' ') + "\r") << "cleared once";
    }
}

}  // namespace
}  // namespace cli
