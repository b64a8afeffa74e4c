#pragma once

// rigset-cli against fake devices: the program's library runs in the
// "host" namespace of a veth pair, the fakes in the "devices" one. Each
// device answers the search, and can have a Modbus device and Debian's
// in.tftpd behind its own address.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cli/environment.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_fixture.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/fakes/tftp/tftpd_process.h"
#include "tests/support/temp_dir.h"

namespace cli_test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The MAC and IP of device n of a lab (0 to 199).
std::string MacOf(int n);
std::string IpOf(int n);

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);
// For a started program: `vars` with the sanitizers' settings of the test
// run added, and a list of pointers into words for execve (ending in null).
std::vector<std::string> WithSanitizerOptions(std::vector<std::string> vars);
std::vector<char*> ExecList(std::vector<std::string>& words);

// Whether an ERROR packet reaches the peer within a generous deadline.
bool ErrorReaches(const fakes::ScriptedTftpPeer& peer);

// Writes a parameter file of the 16/16 I/O module's table (TALOS_GRA_ONE)
// with every value 0.
void WriteZeroIoParamFile(const std::filesystem::path& file);

// A restart after which the device announces `version` (empty: its old
// one), silent for `away_ms` first, then with its old version for `old_ms`.
fake_discovery::FakeRestart Comes(const std::string& version, int away_ms = 0, int old_ms = 0);

class CliLab : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A device that answers the search; with a table type, a Modbus device
    // with that type's parameter table behind its address too.
    // The station name is sent as given (the fakes' default: "stationN").
    // `ip` (default IpOf(n)) may be another device's: the two then share it.
    void AddDevice(int n, const std::string& type, int table_type = 0, const std::string& station_name = {},
                   const std::string& ip = {});
    // in.tftpd on device n's address (or on `ip`), serving a folder of its
    // own (TftpRoot(n)).
    void AddTftpd(int n, const std::string& ip = {});
    // Device n (one with a Modbus device) restarts as `how` says when the
    // parameter page's reboot command reaches it.
    void RestartsAs(int n, const fake_discovery::FakeRestart& how);
    void StartDiscovery();

    CliRun Run(const std::vector<std::string>& args);
    // Whether each of the devices (by their numbers) has counted `blinks`
    // blinks within a generous deadline: a blink may reach its device after
    // the run has ended.
    bool BlinksReach(const std::vector<int>& devices, int blinks) const;
    // Searches that reached the discovery responder (requests with command
    // "0" for every device).
    std::size_t SearchesSeen() const;
    // Requests with command "0" for one device (its MAC), which ask what
    // answers at its address.
    std::size_t AddressedSearchesSeen() const;

    // The devices' lines of `find --json`, and device n's among them.
    std::vector<std::string> FindLines();
    std::string FindLineOf(const std::vector<std::string>& lines, int n);

    fakes::FakeModbusDevice& Modbus(int n);
    std::filesystem::path TftpRoot(int n) const;
    // Requests that reached any fake: searches, Modbus requests, files.
    std::size_t RequestsSeen() const;

    test_support::TempDir dir_;
    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<fake_discovery::FakeDiscoveryResponder> discovery_;
    std::map<int, int> discovery_index_;  // device n's index in the responder
    std::vector<std::pair<int, std::unique_ptr<fakes::FakeModbusDevice>>> modbus_;
    std::vector<std::pair<int, std::unique_ptr<fakes::TftpdProcess>>> tftpd_;
    // The run's interrupt, as SIGINT requests it.
    platform::StopSource interrupt_;
    std::mutex arp_mutex_;
    // The MAC of a station that is no device of the lab.
    static constexpr platform::MacAddress kOtherStation{0x02, 0xFF, 0, 0, 0, 1};
    std::set<platform::Ipv4> arp_answers_;
    std::vector<platform::Ipv4> probed_;
    cli::Environment env_;
    // Where Run writes standard output as it comes; none: a stream of its own.
    std::ostream* live_out_ = nullptr;
    // Each device added from now on answers on a link of its own (a macvlan
    // with a MAC of its own), as a fleet of devices on one segment does.
    bool own_links_ = false;
    // How each device added from now on behaves.
    fake_discovery::FakeScript script_;
    std::set<std::string> addresses_;  // the devices' addresses on the links
};

}  // namespace cli_test
