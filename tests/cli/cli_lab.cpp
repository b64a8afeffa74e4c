#include "tests/cli/cli_lab.h"

#include <net/if.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "discovery/arp_check.h"
#include "params/param_table_model.h"
#include "params/transfer/param_file.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/temp_dir.h"

namespace cli_test {

using namespace std::chrono_literals;

void WriteZeroIoParamFile(const std::filesystem::path& file) {
    ParamTableModel model;
    model.SetModelMode(1);
    model.SetTableType(1);
    model.FillRows();
    std::vector<std::int32_t> numbers(model.GetRowCount());
    for (std::size_t r = 0; r < numbers.size(); ++r) numbers[r] = static_cast<std::int32_t>(r);
    test_support::WriteFile(file, params::EncodeParamFile(numbers, std::vector<std::int32_t>(numbers.size(), 0)));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> WithSanitizerOptions(std::vector<std::string> vars) {
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): read before a fork, no thread sets it
        if (const char* value = std::getenv(name)) vars.push_back(std::string(name) + "=" + value);
    }
    return vars;
}

std::vector<char*> ExecList(std::vector<std::string>& words) {
    std::vector<char*> list;
    list.reserve(words.size() + 1);
    for (std::string& w : words) list.push_back(w.data());
    list.push_back(nullptr);
    return list;
}

bool ErrorReaches(const fakes::ScriptedTftpPeer& peer) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const fakes::TftpRecord& r : peer.Received()) {
            if (r.opcode == 5) return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::string MacOf(int n) {
    char text[32];
    (void)std::snprintf(text, sizeof text, "02:00:00:00:%02X:%02X", (n >> 8) & 0xFF, n & 0xFF);
    return text;
}

std::string IpOf(int n) { return "192.0.2." + std::to_string(10 + n); }

fake_discovery::FakeRestart Comes(const std::string& version, int away_ms, int old_ms) {
    fake_discovery::FakeRestart how;
    how.away = std::chrono::milliseconds(away_ms);
    how.old_for = std::chrono::milliseconds(old_ms);
    how.firmware_version = version;
    return how;
}

void CliLab::SetUp() {
    std::string error;
    net_ = netns_fixture::VethPair::Create(&error);
    RIGSET_NETNS_REQUIRE(net_, error);
    discovery_ = std::make_unique<fake_discovery::FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
    env_.err_is_terminal = false;
    env_.in_is_terminal = false;
    env_.interrupt = interrupt_.get_token();
    // ARP as a network of stations with MACs of their own answers: where
    // the fakes share one link, whose MAC is none of theirs, a script. Every device at
    // the address answers with its MAC, wherever it is now; `arp_answers_`
    // lists the addresses that another station answers for too.
    env_.arp_probe = [this](const platform::ArpProbeRequest& request, platform::StopToken stop) {
        // Devices on links of their own answer ARP themselves, as the
        // kernel does for each of their links.
        if (own_links_) {
            {
                std::lock_guard lock(arp_mutex_);
                probed_.push_back(request.target);
            }
            return platform::SendArpProbe(request, stop);
        }
        platform::ArpProbeResult result;
        std::vector<int> devices;
        {
            std::lock_guard lock(arp_mutex_);
            probed_.push_back(request.target);
            if (arp_answers_.count(request.target) != 0) result.answers.push_back(kOtherStation);
            for (const auto& [n, index] : discovery_index_) devices.push_back(index);
        }
        for (const int index : devices) {
            const fake_discovery::FakeDevice device = discovery_->Device(index);
            platform::MacAddress mac{};
            if (platform::ParseIpv4(device.ip) == request.target && hostnet::ParseMac(device.mac, ':', mac)) {
                result.answers.push_back(mac);
            }
        }
        result.code = result.answers.empty() ? platform::kArpNoAnswer : platform::kArpAnswered;
        return result;
    };
    env_.neighbours = [](std::vector<platform::Ipv4Neighbour>& rows) {
        rows.clear();
        return 0;
    };
    env_.secondary_settle = 50ms;
    env_.arp_timeout = 300ms;
    env_.search_ms = 800;
    env_.setting_ms = 800;
    env_.state_dir = dir_.path() / "state";
    // No firewall is seen unless a test says so.
    env_.firewall_files = [] { return platform::FirewallFiles{}; };
    env_.param_sleeper = [](platform::StopToken stop, std::chrono::milliseconds) { return !stop.stop_requested(); };
}

void CliLab::TearDown() {
    tftpd_.clear();
    modbus_.clear();
    discovery_.reset();
}

void CliLab::AddDevice(int n, const std::string& type, int table_type, const std::string& station_name,
                       const std::string& ip) {
    fake_discovery::FakeDevice d;
    d.mac = MacOf(n);
    d.ip = ip.empty() ? IpOf(n) : ip;
    d.device_type = type;
    d.usn = "uuid:" + d.mac;
    d.station_name = station_name.empty() ? "station" + std::to_string(n) : station_name;
    d.script = script_;
    discovery_index_[n] = discovery_->AddDevice(d);
    const bool first_at_address = addresses_.insert(d.ip).second;
    if (own_links_) {
        // A link of its own with the device's MAC, even where another device
        // has the address: a datagram to the address reaches the one whose
        // MAC the host's ARP resolved.
        const std::string link = "m" + std::to_string(n);
        const std::vector<std::vector<std::string>> steps = {
            // Each address answers ARP on its own link only.
            {"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_ignore=1"},
            {"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_announce=2"},
            {"ip", "link", "add", link, "link", netns_fixture::kDeviceLink, "address", d.mac, "type", "macvlan", "mode",
             "bridge"},
            {"ip", "address", "add", d.ip + "/24", "dev", link},
            {"ip", "link", "set", link, "up"},
        };
        for (const auto& step : steps) ASSERT_EQ(net_->Devices().RunProgram(step), 0) << step[2] << " " << link;
        int link_index = 0;
        ASSERT_TRUE(net_->Devices().Run([&] { link_index = static_cast<int>(if_nametoindex(link.c_str())); }));
        ASSERT_NE(link_index, 0) << link;
        discovery_->SetDeviceLink(discovery_index_[n], link_index);
    } else if (first_at_address) {
        std::string error;
        ASSERT_TRUE(net_->AddDeviceAddress(d.ip + "/24", &error)) << error;
    }
    if (table_type == 0) return;
    platform::NetNamespace::Scope in_devices(net_->Devices());
    ASSERT_TRUE(in_devices.Entered());
    auto device = std::make_unique<fakes::FakeModbusDevice>(fakes::ParamTableRegisterMap(table_type));
    ASSERT_TRUE(device->Start(d.ip, 50002)) << device->ErrorText();
    modbus_.emplace_back(n, std::move(device));
}

void CliLab::AddTftpd(int n, const std::string& ip) {
    std::filesystem::create_directories(TftpRoot(n));
    std::string error;
    auto server = fakes::TftpdProcess::Start(net_->Devices(), ip.empty() ? IpOf(n) : ip, TftpRoot(n), &error);
    ASSERT_TRUE(server) << error;
    tftpd_.emplace_back(n, std::move(server));
}

void CliLab::RestartsAs(int n, const fake_discovery::FakeRestart& how) {
    Modbus(n).SetObserver([this, index = discovery_index_.at(n), how](const fakes::ModbusRequest& request) {
        if (fakes::IsRebootCommand(request)) discovery_->Restart(index, how);
    });
}

void CliLab::StartDiscovery() {
    std::string error;
    ASSERT_TRUE(discovery_->Start(&error)) << error;
}

CliRun CliLab::Run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    cli::Environment env = env_;
    env.out = live_out_ != nullptr ? live_out_ : &out;
    env.err = &err;
    CliRun run;
    platform::NetNamespace::Scope in_host(net_->Host());
    EXPECT_TRUE(in_host.Entered());
    if (!in_host.Entered()) return run;
    run.status = cli::RunCli(args, env);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::vector<std::string> CliLab::FindLines() {
    const CliRun found = Run({"find", "--json"});
    EXPECT_EQ(found.status, 0) << found.err;
    return Lines(found.out);
}

std::string CliLab::FindLineOf(const std::vector<std::string>& lines, int n) {
    for (const std::string& line : lines) {
        if (line.find("\"" + MacOf(n) + "\"") != std::string::npos) return line;
    }
    ADD_FAILURE() << "no line of device " << n;
    return {};
}

fakes::FakeModbusDevice& CliLab::Modbus(int n) {
    for (auto& [number, device] : modbus_) {
        if (number == n) return *device;
    }
    throw std::out_of_range("no Modbus device " + std::to_string(n));
}

std::filesystem::path CliLab::TftpRoot(int n) const { return dir_.path() / ("tftp" + std::to_string(n)); }

namespace {

// Requests with command "0"; for one device (a MAC given) or for all.
std::size_t SearchRequests(const fake_discovery::FakeDiscoveryResponder& discovery, bool addressed) {
    std::size_t searches = 0;
    for (const fake_discovery::ReceivedRequest& r : discovery.Requests()) {
        const auto command = r.headers.find("USER_ARGUMENT5");
        const auto mac = r.headers.find("USER_ARGUMENT1");
        const bool for_one = mac != r.headers.end() && !mac->second.empty();
        if (command != r.headers.end() && command->second == "0" && for_one == addressed) ++searches;
    }
    return searches;
}

}  // namespace

bool CliLab::BlinksReach(const std::vector<int>& devices, int blinks) const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        bool all = true;
        for (const int n : devices) all = all && discovery_->Device(discovery_index_.at(n)).blinks >= blinks;
        if (all || std::chrono::steady_clock::now() >= deadline) return all;
        std::this_thread::sleep_for(10ms);
    }
}

std::size_t CliLab::SearchesSeen() const { return SearchRequests(*discovery_, false); }

std::size_t CliLab::AddressedSearchesSeen() const { return SearchRequests(*discovery_, true); }

std::size_t CliLab::RequestsSeen() const {
    std::size_t seen = discovery_->Requests().size();
    for (const auto& [n, device] : modbus_) seen += device->RequestCount() + device->AcceptedConnections();
    for (const auto& [n, server] : tftpd_) {
        for (const auto& entry : std::filesystem::directory_iterator(TftpRoot(n))) {
            (void)entry;
            ++seen;
        }
    }
    return seen;
}

}  // namespace cli_test
