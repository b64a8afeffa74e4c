// rigset-cli's firmware upload to eight devices at once, each served by its
// own in.tftpd.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "tests/cli/cli_lab.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

class CliFirmwareTest : public CliLab {
protected:
    // Device 0's TFTP side is `peer` playing `script`; Ctrl+C comes before
    // its reply to received datagram `at` (the write request is datagram 1,
    // block n datagram n + 1). Returns a firmware file of 21 blocks.
    std::filesystem::path InterruptedAt(fakes::ScriptedTftpPeer& peer, fakes::TftpScript script, int at) {
        script.before_reply = [this, at](int received) {
            if (received == at) interrupt_.request_stop();
        };
        bool started = false;
        net_->Devices().Run([&] { started = peer.Start(*platform::ParseIpv4(IpOf(0)), 69, script); });
        EXPECT_TRUE(started);
        const auto file = dir_.path() / "fw.rbl";
        test_support::WriteFile(file, std::string(20 * 512 + 100, 'f'));
        return file;
    }
};

// Starts `peer` on `ip` in the devices' namespace: it acknowledges six
// blocks of an upload and never the seventh.
bool StartStalledPeer(const netns_fixture::VethPair& net, fakes::ScriptedTftpPeer& peer, const std::string& ip) {
    fakes::TftpScript script;
    for (int sent = 8; sent <= 30; ++sent) script.drop_sent.insert(sent);
    bool started = false;
    net.Devices().Run([&] { started = peer.Start(*platform::ParseIpv4(ip), 69, script); });
    return started;
}

TEST_F(CliFirmwareTest, UploadsToEightDevicesAtOnceEachFileWhole) {
    std::vector<std::string> args = {"firmware", "upload", "--yes", "--jobs", "8"};
    std::string bytes(300 * 1024 + 17, '\0');
    std::mt19937 random(51);
    for (char& b : bytes) b = static_cast<char>(random());
    const auto file = dir_.path() / "drive.rbl";
    test_support::WriteFile(file, bytes);
    args.push_back(file.string());
    for (int n = 0; n < 8; ++n) {
        ASSERT_NO_FATAL_FAILURE(AddDevice(n, "VOR_K40PN"));
        ASSERT_NO_FATAL_FAILURE(AddTftpd(n));
        args.push_back(IpOf(n));
    }
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("8 device(s): 8 OK, 0 failed"), std::string::npos) << run.out;
    for (int n = 0; n < 8; ++n) EXPECT_EQ(test_support::ReadFile(TftpRoot(n) / "drive.rbl"), bytes) << n;
}

TEST_F(CliFirmwareTest, ADeviceWithoutAServerFailsWithThePagesLine) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    env_.tftp_timings.ack_wait = std::chrono::milliseconds(300);
    const auto file = dir_.path() / "fw.rbl";
    test_support::WriteFile(file, std::string(5000, 'f'));
    const CliRun run = Run({"firmware", "upload", "--yes", file.string(), IpOf(0), IpOf(1)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.out.find(IpOf(0) + "  OK"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(IpOf(1) + "  FAILED: "), std::string::npos) << run.out;
}

TEST_F(CliFirmwareTest, AnInterruptedUploadSaysHowManyBlocksWereSent) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN"));
    // Device 0 acknowledges six blocks and never the seventh (ACK n is its
    // datagram n + 1); Ctrl+C comes when the seventh arrives.
    fakes::TftpScript script;
    for (int sent = 8; sent <= 30; ++sent) script.drop_sent.insert(sent);
    fakes::ScriptedTftpPeer peer;
    const auto file = InterruptedAt(peer, script, 8);

    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Run({"firmware", "upload", "--yes", "--jobs", "1", file.string(), IpOf(0), IpOf(1)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(
        run.out.find(IpOf(0) + "  FAILED: interrupted after 7 of 21 blocks: the device may hold part of the file"),
        std::string::npos)
        << run.out;
    // The second device never began.
    EXPECT_NE(run.out.find(IpOf(1) + "  FAILED: interrupted, nothing done"), std::string::npos) << run.out;
    // The device was told that the transfer is over.
    EXPECT_TRUE(ErrorReaches(peer));
}

TEST_F(CliFirmwareTest, AnInterruptBeforeADevicesFirstBlockEndsTheTransferItOpened) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "VOR_K40PN"));
    // Ctrl+C comes while the device answers the write request.
    fakes::ScriptedTftpPeer peer;
    const auto file = InterruptedAt(peer, {}, 1);

    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Run({"firmware", "upload", "--yes", file.string(), IpOf(0)});
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    EXPECT_NE(run.out.find(IpOf(0) + "  FAILED: interrupted"), std::string::npos) << run.out;
    EXPECT_TRUE(ErrorReaches(peer));
}

TEST_F(CliFirmwareTest, AnUploadAtItsTimeLimitTellsTheDeviceWithAnError) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "VOR_K40PN"));
    // The device acknowledges six blocks and never the seventh, and the
    // client would wait longer for it than the device's time limit.
    fakes::ScriptedTftpPeer peer;
    ASSERT_TRUE(StartStalledPeer(*net_, peer, IpOf(0)));
    env_.tftp_timings.ack_wait = std::chrono::seconds(30);
    const auto file = dir_.path() / "fw.rbl";
    test_support::WriteFile(file, std::string(20 * 512 + 100, 'f'));

    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Run({"firmware", "upload", "--yes", "--timeout", "1", file.string(), IpOf(0)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.out.find(IpOf(0) + "  FAILED: time limit reached after 7 of 21 blocks"), std::string::npos)
        << run.out;
    EXPECT_TRUE(ErrorReaches(peer));
}

// A rollout to devices that come back from the reboot in their own ways.
class CliRolloutTest : public CliLab {
protected:
    void SetUp() override {
        CliLab::SetUp();
        if (IsSkipped()) return;
        env_.version_pause = std::chrono::milliseconds(100);
        firmware_ = dir_.path() / "fw.rbl";
        test_support::WriteFile(firmware_, std::string(3000, 'n'));
    }
    // A device that takes uploads (in.tftpd) and reboots as `how` says.
    void AddRebootingDevice(int n, const fake_discovery::FakeRestart& how) {
        ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 1));
        ASSERT_NO_FATAL_FAILURE(AddTftpd(n));
        RestartsAs(n, how);
    }
    // A device whose TFTP side is the scripted peer, to see whether any
    // request reached it.
    void AddWatchedDevice(int n, fakes::ScriptedTftpPeer& peer) {
        ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 1));
        RestartsAs(n, Comes("2.0.0"));
        bool started = false;
        net_->Devices().Run([&] { started = peer.Start(*platform::ParseIpv4(IpOf(n)), 69, {}); });
        ASSERT_TRUE(started);
    }
    // Device 0 comes back right, device 1 with its old version; devices 2
    // and 3 are watched by `later`. The search answers them all.
    void AddOneRightOneWrongAndTwoLater(fakes::ScriptedTftpPeer (&later)[2]) {
        ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(0, Comes("2.0.0")));
        ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(1, Comes("")));
        ASSERT_NO_FATAL_FAILURE(AddWatchedDevice(2, later[0]));
        ASSERT_NO_FATAL_FAILURE(AddWatchedDevice(3, later[1]));
        ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    }
    CliRun Rollout(std::vector<std::string> options, int devices) {
        std::vector<std::string> args = {"firmware", "upload", "--yes"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(firmware_.string());
        for (int n = 0; n < devices; ++n) args.push_back(IpOf(n));
        return Run(args);
    }

    std::filesystem::path firmware_;
};

TEST_F(CliRolloutTest, EachDeviceSaysWhatItCameBackWith) {
    // Back at once; away for a while; the old version for a moment; the old
    // version for good; never back within the limit.
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(0, Comes("2.0.0")));
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(1, Comes("2.0", 700)));
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(2, Comes("2.0.0", 0, 700)));
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(3, Comes("")));
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(4, Comes("2.0.0", 600000)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Rollout({"--expect-version", "2.0.0", "--timeout", "3", "--jobs", "5"}, 5);
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    for (int n : {0, 2}) EXPECT_NE(run.out.find(IpOf(n) + "  1.0.3 → 2.0.0 OK\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(IpOf(1) + "  1.0.3 → 2.0 OK\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(IpOf(3) + "  came back with 1.0.3, not 2.0.0: FAILED\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(IpOf(4) + "  did not answer within 3 s after the reboot: FAILED\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("5 device(s): 3 OK, 2 failed"), std::string::npos) << run.out;
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(test_support::ReadFile(TftpRoot(n) / "fw.rbl"), std::string(3000, 'n')) << n;
    }
}

// Devices that answer the host's own address, not the group: the kernel
// hands each answer to one of the sockets listening on the port, and still
// every device's version is heard after its reboot.
TEST_F(CliRolloutTest, DevicesThatAnswerTheHostItselfAreEachHeardAfterTheirReboot) {
    script_.answer_to_sender = true;
    constexpr int kDevices = 6;
    for (int n = 0; n < kDevices; ++n) ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(n, Comes("2.0.0", 300)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Rollout({"--expect-version", "2.0.0", "--timeout", "3", "--jobs", "6"}, kDevices);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (int n = 0; n < kDevices; ++n) {
        EXPECT_NE(run.out.find(IpOf(n) + "  1.0.3 → 2.0.0 OK\n"), std::string::npos) << run.out;
    }
}

// A device may go down before its reply to the reboot leaves, or reply
// first and still answer a question with its old firmware before it goes
// down: either way it is waited for until it announces the new one.
TEST_F(CliRolloutTest, ADeviceThatRepliesBeforeItRebootsIsWaitedForNotFailed) {
    struct Case {
        fake_discovery::FakeRestart how;
        const char* order;
    };
    auto reply_first = [](int away_ms, int old_ms) {
        fake_discovery::FakeRestart how = Comes("2.0.0", away_ms, old_ms);
        how.answers_before = 1;
        return how;
    };
    const Case cases[] = {
        {Comes("2.0.0", 300), "reboot before the reply"},
        {reply_first(0, 0), "reply before the reboot, back at once"},
        {reply_first(600, 0), "reply before the reboot, away for a while"},
        {reply_first(300, 400), "reply before the reboot, its old version again for a moment"},
    };
    const int count = static_cast<int>(std::size(cases));
    for (int n = 0; n < count; ++n) ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(n, cases[n].how));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Rollout({"--expect-version", "2.0.0", "--timeout", "10", "--jobs", "4"}, count);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (int n = 0; n < count; ++n) {
        EXPECT_NE(run.out.find(IpOf(n) + "  1.0.3 → 2.0.0 OK\n"), std::string::npos) << cases[n].order << run.out;
        // The device that replied first did answer with its old firmware
        // after its reply, and then restarted.
        const fake_discovery::FakeDevice device = discovery_->Device(discovery_index_.at(n));
        EXPECT_EQ(device.answers_before_restart, 0) << cases[n].order;
        EXPECT_EQ(device.firmware_version, "2.0.0") << cases[n].order;
    }
}

// Many devices that take a while to come back, given by their lines (each
// confirmed at its address before its upload and before its reboot): each
// device's time limit counts its own work, so none of them fails by it.
TEST_F(CliRolloutTest, ManyDevicesComingBackSlowlyAllSucceedWithinTheirOwnTimeLimits) {
    constexpr int kDevices = 24;
    for (int n = 0; n < kDevices; ++n) {
        // The last device never comes back: its questions go on all along.
        ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(n, Comes("2.0.0", n + 1 < kDevices ? 1200 : 600000)));
    }
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    std::string list;
    for (const std::string& line : FindLines()) list += line + "\n";
    const auto list_file = dir_.path() / "devices";
    test_support::WriteFile(list_file, list);
    const CliRun run = Run({"firmware", "upload", "--yes", "--expect-version", "2.0.0", "--timeout", "8", "--jobs",
                            std::to_string(kDevices), firmware_.string(), "--devices-from", list_file.string()});
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    for (int n = 0; n + 1 < kDevices; ++n) {
        EXPECT_NE(run.out.find(MacOf(n) + "  1.0.3 → 2.0.0 OK\n"), std::string::npos) << n << run.out;
    }
    EXPECT_NE(run.out.find(MacOf(kDevices - 1) + "  did not answer within 8 s after the reboot: FAILED\n"),
              std::string::npos)
        << run.out;
}

// A device whose time limit passes in its upload or in its reboot is told
// which, in either language.
TEST_F(CliRolloutTest, ATimeLimitFailureNamesTheStageThatRanOutOfTime) {
    // Device 0 acknowledges six blocks and never the seventh; device 1 takes
    // its upload and then answers each Modbus request after 300 ms, so that
    // the reads before its reboot take longer than its time limit.
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    fakes::ScriptedTftpPeer peer;
    ASSERT_TRUE(StartStalledPeer(*net_, peer, IpOf(0)));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN", 4));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(1));
    RestartsAs(1, Comes("2.0.0"));
    Modbus(1).SetReplyDelay(std::chrono::milliseconds(300));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    env_.tftp_timings.ack_wait = std::chrono::seconds(30);
    test_support::WriteFile(firmware_, std::string(20 * 512 + 100, 'f'));
    struct Case {
        const char* language;
        std::string upload;
        std::string reboot;
    };
    const Case cases[] = {
        {"en", "FAILED: time limit reached during the upload after 7 of 21 blocks",
         "FAILED: time limit reached during the reboot"},
        {"zh", "FAILED: 上传时超出时间限制 已发送 7/21 块", "FAILED: 重启时超出时间限制"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run({"--language", c.language, "firmware", "upload", "--yes", "--expect-version", "2.0.0",
                                "--timeout", "1", "--jobs", "2", firmware_.string(), IpOf(0), IpOf(1)});
        EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
        EXPECT_NE(run.out.find(IpOf(0) + "  " + c.upload), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(IpOf(1) + "  " + c.reboot), std::string::npos) << run.out;
    }
}

TEST_F(CliRolloutTest, JsonHoldsTheVersionsBeforeAndAfter) {
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(0, Comes("2.0.0", 300)));
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(1, Comes("")));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Rollout({"--json", "--expect-version", "2.0.0", "--timeout", "2"}, 2);
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    std::istringstream lines(run.out);
    std::map<std::string, QJsonObject> objects;
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (!object.contains("summary")) objects[object.value("device").toString().toStdString()] = object;
    }
    ASSERT_EQ(objects.size(), 2u) << run.out;
    struct Expected {
        const char* result;
        const char* after;
        const char* outcome;
    };
    const Expected expected[] = {{"OK", "2.0.0", "updated"}, {"FAILED", "1.0.3", "other version"}};
    for (int n = 0; n < 2; ++n) {
        const QJsonObject& o = objects[IpOf(n)];
        EXPECT_EQ(o.value("result").toString().toStdString(), expected[n].result) << n;
        EXPECT_EQ(o.value("version_before").toString().toStdString(), "1.0.3") << n;
        EXPECT_EQ(o.value("version_after").toString().toStdString(), expected[n].after) << n;
        EXPECT_EQ(o.value("outcome").toString().toStdString(), expected[n].outcome) << n;
    }

    // A list's line says another version: the one before is the device's.
    std::string line;
    for (const std::string& found : FindLines()) {
        if (found.find("\"" + MacOf(1) + "\"") != std::string::npos) line = found;
    }
    ASSERT_NE(line.find("\"1.0.3\""), std::string::npos) << line;
    line.replace(line.find("\"1.0.3\""), 7, "\"2.1.0\"");
    const auto list = dir_.path() / "list";
    test_support::WriteFile(list, line + "\n");
    const CliRun listed = Run({"firmware", "upload", "--yes", "--json", "--expect-version", "2.0.0", "--timeout", "2",
                               firmware_.string(), "--devices-from", list.string()});
    EXPECT_NE(listed.out.find("\"version_before\":\"1.0.3\""), std::string::npos) << listed.out << listed.err;
    EXPECT_EQ(listed.out.find("2.1.0"), std::string::npos) << listed.out;
}

// Every device's object of a rollout holds the versions and the outcome,
// null where a version is not known: the devices left out after the first
// failed, and those that an interrupt kept from starting.
TEST_F(CliRolloutTest, JsonHoldsEveryKeyForDevicesThatNeverStarted) {
    fakes::ScriptedTftpPeer later[2];
    ASSERT_NO_FATAL_FAILURE(AddOneRightOneWrongAndTwoLater(later));
    const auto objects_of = [](const CliRun& run) {
        std::map<std::string, QJsonObject> objects;
        for (const std::string& line : Lines(run.out)) {
            const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            if (!object.contains("summary")) objects[object.value("device").toString().toStdString()] = object;
        }
        return objects;
    };
    struct Expected {
        const char* before;  // nullptr: null
        const char* after;
        const char* outcome;
    };
    const auto check = [](const QJsonObject& o, const Expected& e) {
        for (const auto& [key, text] : {std::pair{"version_before", e.before}, std::pair{"version_after", e.after}}) {
            ASSERT_TRUE(o.contains(key)) << key;
            if (text == nullptr) {
                EXPECT_TRUE(o.value(key).isNull()) << key;
            } else {
                EXPECT_EQ(o.value(key).toString().toStdString(), text) << key;
            }
        }
        EXPECT_EQ(o.value("outcome").toString().toStdString(), e.outcome);
    };

    const CliRun first = Rollout({"--json", "--expect-version", "2.0.0", "--first", "2", "--timeout", "2"}, 4);
    EXPECT_EQ(first.status, cli::kExitFailed) << first.out << first.err;
    auto objects = objects_of(first);
    ASSERT_EQ(objects.size(), 4u) << first.out;
    const Expected ran[] = {{"1.0.3", "2.0.0", "updated"},
                            {"1.0.3", "1.0.3", "other version"},
                            {nullptr, nullptr, "not started"},
                            {nullptr, nullptr, "not started"}};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        check(objects[IpOf(n)], ran[n]);
    }

    // Ctrl+C during the first device's upload: the others never start.
    later[0].Stop();
    fakes::TftpScript interrupting;
    interrupting.before_reply = [this](int received) {
        if (received == 3) interrupt_.request_stop();
    };
    // The answer to that block is lost, so the upload cannot end before the
    // interrupt reaches it, however late a busy machine hands it on.
    interrupting.drop_sent = {3};
    bool started = false;
    net_->Devices().Run([&] { started = later[0].Start(*platform::ParseIpv4(IpOf(2)), 69, interrupting); });
    ASSERT_TRUE(started);
    std::vector<std::string> args = {"firmware", "upload", "--yes", "--json",          "--expect-version",
                                     "2.0.0",    "--jobs", "1",     firmware_.string()};
    for (int n : {2, 0, 1}) args.push_back(IpOf(n));
    const CliRun interrupted = Run(args);
    EXPECT_EQ(interrupted.status, cli::kExitFailed) << interrupted.out << interrupted.err;
    objects = objects_of(interrupted);
    ASSERT_EQ(objects.size(), 3u) << interrupted.out;
    check(objects[IpOf(2)], {"1.0.3", nullptr, "upload failed"});
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        check(objects[IpOf(n)], {nullptr, nullptr, "not started"});
    }
}

TEST_F(CliRolloutTest, TheRestStartOnlyWhenTheFirstAllCameBackRight) {
    fakes::ScriptedTftpPeer later[2];
    ASSERT_NO_FATAL_FAILURE(AddOneRightOneWrongAndTwoLater(later));
    const CliRun run = Rollout({"--expect-version", "2.0.0", "--first", "2", "--timeout", "2", "--jobs", "4"}, 4);
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    EXPECT_NE(run.out.find(IpOf(0) + "  1.0.3 → 2.0.0 OK\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(IpOf(1) + "  came back with 1.0.3, not 2.0.0: FAILED\n"), std::string::npos) << run.out;
    for (int n : {2, 3}) {
        EXPECT_NE(run.out.find(IpOf(n) + "  FAILED: not started: the first 2 did not all succeed\n"), std::string::npos)
            << run.out;
        EXPECT_TRUE(later[n - 2].Received().empty()) << n;
    }
    EXPECT_NE(run.out.find("4 device(s): 1 OK, 3 failed"), std::string::npos) << run.out;

    // When both came back right, the rest follow.
    RestartsAs(1, Comes("2.0.0"));
    const CliRun again = Rollout({"--expect-version", "2.0.0", "--first", "2", "--timeout", "2", "--jobs", "4"}, 4);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    for (int n = 0; n < 2; ++n) EXPECT_FALSE(later[n].Received().empty()) << n;
}

TEST_F(CliRolloutTest, NoDeviceStartsOnceMaxFailedHaveFailed) {
    // Device 0 has no TFTP server: its upload fails soon.
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    env_.tftp_timings.ack_wait = std::chrono::milliseconds(300);
    fakes::ScriptedTftpPeer later[2];
    ASSERT_NO_FATAL_FAILURE(AddWatchedDevice(1, later[0]));
    ASSERT_NO_FATAL_FAILURE(AddWatchedDevice(2, later[1]));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Rollout({"--reboot", "--max-failed", "1", "--jobs", "1"}, 3);
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    EXPECT_NE(run.out.find(IpOf(0) + "  FAILED: "), std::string::npos) << run.out;
    for (int n : {1, 2}) {
        EXPECT_NE(run.out.find(IpOf(n) + "  FAILED: not started: 1 device(s) failed (--max-failed)\n"),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(later[n - 1].Received().empty()) << n;
    }
}

TEST_F(CliRolloutTest, RebootAloneUploadsAndRebootsWithoutWaiting) {
    ASSERT_NO_FATAL_FAILURE(AddRebootingDevice(0, Comes("2.0.0", 600000)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto started = std::chrono::steady_clock::now();
    // The reboot is a request to the device like any other: --reply-timeout,
    // which a failed reboot names, limits it.
    const CliRun run = Rollout({"--reboot", "--timeout", "30", "--reply-timeout", "3000"}, 1);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(IpOf(0) + "  OK (rebooted)\n"), std::string::npos) << run.out;
    // The reboot reached the device, and nobody waited for it to come back.
    EXPECT_EQ(discovery_->Device(0).next_firmware, "2.0.0");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(CliFirmwareTest, TheDeviceLogGoesToAFileOrToStandardOutputByteForByte) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "PELIK_RUNAR"));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0));
    std::filesystem::create_directories(TftpRoot(0) / "log");
    // A log is passed on as the device wrote it, control bytes and all.
    const std::string log = "boot\r\nline two\r\n\x1b[1mbold\x1b[0m\xff" + std::string(1, '\0') + "end";
    test_support::WriteFile(TftpRoot(0) / "log" / "sys.log", log);
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());

    const auto file = dir_.path() / "device.log";
    const CliRun to_file = Run({"firmware", "log", file.string(), IpOf(0)});
    ASSERT_EQ(to_file.status, 0) << to_file.out << to_file.err;
    EXPECT_EQ(test_support::ReadFile(file), log);

    // Alone on standard output (as "> file" takes it); the device's line
    // and the summary on standard error.
    const CliRun to_out = Run({"firmware", "log", IpOf(0)});
    ASSERT_EQ(to_out.status, 0) << to_out.out << to_out.err;
    EXPECT_EQ(to_out.out, log);
    EXPECT_NE(to_out.err.find(IpOf(0) + "  OK"), std::string::npos) << to_out.err;
    EXPECT_NE(to_out.err.find("1 device(s): 1 OK, 0 failed"), std::string::npos) << to_out.err;
}

TEST_F(CliFirmwareTest, TheLogsOfSeveralDevicesStandUnderHeadersOrInJsonObjects) {
    const std::vector<std::string> logs = {"first device\r\n", "second \x1b[2J device\r\n"};
    for (int n = 0; n < 2; ++n) {
        ASSERT_NO_FATAL_FAILURE(AddDevice(n, "PELIK_RUNAR"));
        ASSERT_NO_FATAL_FAILURE(AddTftpd(n));
        std::filesystem::create_directories(TftpRoot(n) / "log");
        test_support::WriteFile(TftpRoot(n) / "log" / "sys.log", logs[static_cast<std::size_t>(n)]);
    }
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun text = Run({"firmware", "log", IpOf(0), IpOf(1)});
    ASSERT_EQ(text.status, 0) << text.out << text.err;
    EXPECT_NE(text.out.find("== " + IpOf(0) + " ==\n" + logs[0]), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("== " + IpOf(1) + " ==\n" + logs[1]), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2 device(s): 2 OK, 0 failed"), std::string::npos) << text.out;

    for (const std::vector<std::string>& devices : {std::vector<std::string>{IpOf(1)}, {IpOf(0), IpOf(1)}}) {
        std::vector<std::string> args = {"firmware", "log", "--json"};
        args.insert(args.end(), devices.begin(), devices.end());
        const CliRun json = Run(args);
        ASSERT_EQ(json.status, 0) << json.out << json.err;
        std::istringstream lines(json.out);
        std::size_t objects = 0;
        for (std::string line; std::getline(lines, line);) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
            const QJsonObject object = document.object();
            if (object.contains("summary")) continue;
            ++objects;
            const std::string device = object.value("device").toString().toStdString();
            const std::size_t n = device == IpOf(0) ? 0 : 1;
            EXPECT_EQ(device, IpOf(static_cast<int>(n)));
            EXPECT_EQ(object.value("result").toString(), QStringLiteral("OK"));
            EXPECT_EQ(object.value("log").toString().toStdString(), logs[n]);
        }
        EXPECT_EQ(objects, devices.size()) << json.out;
    }
}

}  // namespace
}  // namespace cli_test
