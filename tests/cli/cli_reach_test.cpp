// rigset-cli reaching a device in a network no adapter is on: where the
// network helper refuses or cannot be run, the device's one line says why
// in words, never an error number.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "cli/cli.h"
#include "platform/net_helper.h"
#include "rigset_test_paths.h"
#include "tests/cli/cli_lab.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

constexpr const char* kReachType = "TALOS_GRA_ONE";

class CliReachTest : public CliLab {
protected:
    void TearDown() override {
        platform::SetNetHelperPath({});
        CliLab::TearDown();
    }

    // A device at `ip`, outside the adapter's network, with its Modbus side.
    void AddDeviceAt(const std::string& ip) {
        fake_discovery::FakeDevice d;
        d.mac = MacOf(7);
        d.ip = ip;
        d.device_type = kReachType;
        d.usn = "uuid:other";
        discovery_->AddDevice(d);
        std::string error;
        ASSERT_TRUE(net_->AddDeviceAddress(d.ip + "/24", &error)) << error;
        device_ = std::make_unique<fakes::FakeModbusDevice>(fakes::ParamTableRegisterMap(1));
        platform::NetNamespace::Scope in_devices(net_->Devices());
        ASSERT_TRUE(device_->Start(d.ip, 50002)) << device_->ErrorText();
    }

    std::unique_ptr<fakes::FakeModbusDevice> device_;
};

// Every line of the output that names the device; it is one.
std::vector<std::string> LinesOf(const std::string& out, const std::string& mac) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.find(mac) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

TEST_F(CliReachTest, TheHelpersRefusalOrAbsenceIsSaidInWordsOnTheDevicesOneLine) {
    ASSERT_NO_FATAL_FAILURE(AddDeviceAt("203.0.113.20"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());

    // Without --yes: the question and the answer on one line.
    CliRun run = Run({"params", "show", MacOf(7)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    std::vector<std::string> lines = LinesOf(run.out, MacOf(7));
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find("FAILED: Do you want to automatically add a secondary IP address? This operation requires "
                            "administrator privileges. (--yes) The user canceled"),
              std::string::npos)
        << run.out;

    // A public network: the helper's refusal.
    run = Run({"params", "show", "--yes", MacOf(7)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    lines = LinesOf(run.out, MacOf(7));
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find("FAILED: No address was added: the network is a public one; an administrator may allow "
                            "it in /etc/rigset/net-helper.conf."),
              std::string::npos)
        << run.out;

    // A helper this user may not execute: how to join the group.
    test_support::TempDir dir;
    const std::filesystem::path copy = dir.path() / "rigset-net-helper";
    std::filesystem::copy_file(RIGSET_BINARY_DIR "/helper/rigset-net-helper", copy);
    ASSERT_EQ(chmod(copy.c_str(), 0), 0);
    platform::SetNetHelperPath(copy);
    run = Run({"params", "show", "--yes", MacOf(7)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    lines = LinesOf(run.out, MacOf(7));
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find("FAILED: You may not change network settings: ask an administrator to add you to the group "
                            "rigset (sudo adduser $USER rigset), then log in again."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("error code"), std::string::npos) << run.out;
    EXPECT_EQ(device_->AcceptedConnections(), 0);
}

// The adapter holds the device's network already with a shorter prefix
// (10.97.0.1/16, the device in 10.97.1.x): the helper's refusal names this
// adapter, not another.
TEST_F(CliReachTest, ANetworkThatTheChosenAdapterHoldsIsSaidToBeOnThisAdapter) {
    ASSERT_EQ(net_->Host().RunProgram({"ip", "address", "add", "10.97.0.1/16", "dev", "rig0"}), 0);
    ASSERT_NO_FATAL_FAILURE(AddDeviceAt("10.97.1.20"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Run({"params", "show", "--yes", "--adapter", "rig0", MacOf(7)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    const std::vector<std::string> lines = LinesOf(run.out, MacOf(7));
    ASSERT_EQ(lines.size(), 1u) << run.out << run.err;
    EXPECT_NE(lines[0].find("No address was added: this computer is in that network already, on this adapter (rig0)."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(lines[0].find("another adapter"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace cli_test
