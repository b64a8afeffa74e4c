#include "tests/fakes/discovery/fake_discovery_device.h"

#include <algorithm>
#include <cstdio>

namespace fake_discovery {

namespace {

constexpr std::uint16_t kPort = ssdp::kDiscoveryPort;

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Splits a request into its start line and "KEY:value" headers.
bool ReadRequest(const std::string& bytes, ReceivedRequest& request) {
    std::size_t pos = bytes.find("\r\n");
    if (pos == std::string::npos || bytes.compare(0, pos, "NK-SEARCH * HTTP/1.1") != 0) return false;
    pos += 2;
    for (;;) {
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos || end == pos) break;
        std::string line = bytes.substr(pos, end - pos);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[Upper(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        pos = end + 2;
    }
    return true;
}

std::string Header(const ReceivedRequest& r, const char* key) {
    auto it = r.headers.find(key);
    return it == r.headers.end() ? std::string() : it->second;
}

}  // namespace

FakeDiscoveryResponder::FakeDiscoveryResponder(const platform::NetNamespace& ns, platform::Ipv4 local_address,
                                               std::string search_target)
    : ns_(ns), local_address_(local_address), search_target_(std::move(search_target)) {}

FakeDiscoveryResponder::~FakeDiscoveryResponder() { Stop(); }

int FakeDiscoveryResponder::AddDevice(FakeDevice device) {
    if (device.factory_ip.empty()) device.factory_ip = device.ip;
    if (device.factory_gateway.empty()) device.factory_gateway = device.gateway;
    if (device.factory_mask.empty()) device.factory_mask = device.mask;
    std::lock_guard lock(mutex_);
    devices_.push_back(std::move(device));
    links_.push_back(0);
    return static_cast<int>(devices_.size()) - 1;
}

void FakeDiscoveryResponder::SetDeviceLink(int index, int interface_index) {
    std::lock_guard lock(mutex_);
    links_.at(static_cast<std::size_t>(index)) = interface_index;
}

bool FakeDiscoveryResponder::Reaches(std::size_t i, platform::Ipv4 destination, int link) const {
    if (destination == *platform::ParseIpv4(ssdp::kDiscoveryGroup) || destination == local_address_) return true;
    if (platform::ParseIpv4(devices_[i].ip) != destination) return false;
    // The frame went to one MAC: the link it arrived on, when that is one
    // device's own; else the device that holds the address on the shared
    // link, the first at it.
    for (std::size_t j = 0; j < devices_.size(); ++j) {
        if (links_[j] != 0 && links_[j] == link && platform::ParseIpv4(devices_[j].ip) == destination) return j == i;
    }
    for (std::size_t j = 0; j < devices_.size(); ++j) {
        if (links_[j] == 0 && platform::ParseIpv4(devices_[j].ip) == destination) return j == i;
    }
    for (std::size_t j = 0; j < devices_.size(); ++j) {
        if (platform::ParseIpv4(devices_[j].ip) == destination) return j == i;
    }
    return false;
}

void FakeDiscoveryResponder::AddDevices(int n, int first_host) {
    for (int i = 0; i < n; ++i) {
        FakeDevice d;
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:00:00:00:%02X:%02X", (i >> 8) & 0xFF, i & 0xFF);
        d.mac = mac;
        d.ip = "192.0.2." + std::to_string(first_host + i);
        d.usn = "uuid:fake-device-" + std::to_string(i);
        d.station_name = "Station" + std::to_string(i);
        AddDevice(d);
    }
}

bool FakeDiscoveryResponder::Start(std::string* error) {
    std::string failure;
    bool ran = ns_.Run([&] {
        platform::UdpSocket s;
        bool ok = s.Open() && s.SetNonBlocking() && s.SetReuseAddress() && s.Bind(0, kPort) &&
                  s.JoinGroup(*platform::ParseIpv4(ssdp::kDiscoveryGroup), local_address_) &&
                  s.SetMulticastAll(false) && s.SetMulticastLoop(false) && s.SetMulticastInterface(local_address_) &&
                  s.SetReceivePacketInfo();
        if (!ok) {
            failure = "fake responder socket: " + platform::ErrorNumberText(s.LastError());
            return;
        }
        // One socket stands for every device, each of which has a receive
        // queue of its own on a wire: a burst to hundreds of them (a blink of
        // each by its MAC) must not overflow the one queue while a slow run
        // (ThreadSanitizer) handles it. Where the room cannot be forced, the
        // system's ceiling is taken.
        if (!s.SetReceiveBuffer(16 << 20, true)) s.SetReceiveBuffer(16 << 20, false);
        socket_ = std::move(s);
    });
    if (!ran) failure = "cannot enter the device namespace";
    if (!failure.empty()) {
        if (error != nullptr) *error = failure;
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void FakeDiscoveryResponder::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    socket_.Close();
}

FakeDevice FakeDiscoveryResponder::Device(int index) const {
    std::lock_guard lock(mutex_);
    return devices_.at(static_cast<std::size_t>(index));
}

void FakeDiscoveryResponder::Restart(int index, const FakeRestart& how) {
    std::lock_guard lock(mutex_);
    FakeDevice& d = devices_.at(static_cast<std::size_t>(index));
    if (how.answers_before > 0) {
        d.answers_before_restart = how.answers_before;
        d.pending_restart = how;
        return;
    }
    BeginRestart(d, how);
}

void FakeDiscoveryResponder::BeginRestart(FakeDevice& d, const FakeRestart& how) {
    const auto now = std::chrono::steady_clock::now();
    d.away_until = now + how.away;
    d.old_until = d.away_until + how.old_for;
    d.next_firmware = how.firmware_version;
}

std::vector<ReceivedRequest> FakeDiscoveryResponder::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool FakeDiscoveryResponder::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool FakeDiscoveryResponder::SendRaw(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::chrono::steady_clock::now(), bytes});
    return true;
}

std::string FakeDiscoveryResponder::SearchAnswer(const FakeDevice& d, int flag) const {
    const FakeScript& s = d.script;
    std::string r = "HTTP/1.1 200 OK\r\n";
    r += "CACHE-CONTROL:max-age=1800\r\n";
    r += "LOCATION:" + (s.location.empty() ? d.ip : s.location) + "\r\n";
    r += "ST:" + (s.search_target.empty() ? search_target_ : s.search_target) + "\r\n";
    r += "USN:" + d.usn + "\r\n";
    r += "SM_ID:" + d.sm_id + "\r\n";
    r += "DEV_TYPE:" + d.device_type + "\r\n";
    r += "FW_VERSION:" + d.firmware_version + "\r\n";
    if (!s.omit_mac) r += "MAC:" + d.mac + "\r\n";
    r += "IP:" + d.ip + "\r\n";
    r += "GATEWAY:" + d.gateway + "\r\n";
    r += "MASK:" + d.mask + "\r\n";
    r += "FLAG:" + std::to_string(flag) + "\r\n";
    r += "INFO_3:" + d.station_name + "\r\n";
    const std::size_t closing = 2;  // the empty line
    if (s.answer_size >= r.size() + closing + 9) {
        std::size_t fill = s.answer_size - r.size() - closing - 8;  // "X-PAD:" and CR LF
        r += "X-PAD:" + std::string(fill, 'p') + "\r\n";
    }
    r += "\r\n";
    return r;
}

std::string FakeDiscoveryResponder::AliveNotification(int index) const { return AliveText(Device(index)); }

std::string FakeDiscoveryResponder::ByeByeNotification(int index) const { return ByeByeText(Device(index)); }

std::string FakeDiscoveryResponder::AliveText(const FakeDevice& d) const {
    return "NK-NOTIFY * HTTP/1.1\r\nHOST:239.255.255.250:1901\r\nCACHE-CONTROL:max-age=1800\r\nLOCATION:" + d.ip +
           "\r\nNT:" + search_target_ + "\r\nNTS:ssdp:alive\r\nUSN:" + d.usn + "\r\nDEV_TYPE:" + d.device_type +
           "\r\n\r\n";
}

std::string FakeDiscoveryResponder::ByeByeText(const FakeDevice& d) const {
    return "NK-NOTIFY * HTTP/1.1\r\nHOST:239.255.255.250:1901\r\nNT:" + search_target_ +
           "\r\nNTS:ssdp:byebye\r\nUSN:" + d.usn + "\r\n\r\n";
}

void FakeDiscoveryResponder::Queue(const FakeDevice& device, std::string bytes, platform::Ipv4 sender) {
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(device.script.answer_delay_ms);
    const platform::Ipv4 to = device.script.answer_to_sender ? sender : 0;
    for (int i = 0; i <= device.script.duplicates; ++i) pending_.push_back({due, bytes, to});
}

void FakeDiscoveryResponder::Handle(const std::string& bytes, platform::Ipv4 sender, platform::Ipv4 destination,
                                    int link) {
    ReceivedRequest request;
    request.bytes = bytes;
    request.sender = sender;
    request.destination = destination;
    if (!ReadRequest(bytes, request)) return;

    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    changed_.notify_all();
    if (Header(request, "ST") != search_target_) return;

    const std::string command = Header(request, "USER_ARGUMENT5");
    const std::string mac = Header(request, "USER_ARGUMENT1");
    const auto now = std::chrono::steady_clock::now();
    // A request to the group reaches every device; one sent to a single
    // address reaches one device at that address, as a wire carries it to
    // the one MAC the sender resolved.
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        FakeDevice& d = devices_[i];
        if (d.script.silent || now < d.away_until) continue;
        if (!Reaches(i, destination, link)) continue;
        if (!d.next_firmware.empty() && now >= d.old_until) {
            d.firmware_version = d.next_firmware;
            d.next_firmware.clear();
        }
        bool addressed = d.mac == mac;
        if (command == "0") {
            Queue(d, SearchAnswer(d, d.script.search_flag), sender);
            if (d.answers_before_restart > 0 && --d.answers_before_restart == 0) BeginRestart(d, d.pending_restart);
            if (d.script.announce_on_search) {
                Queue(d, AliveText(d), sender);
                Queue(d, ByeByeText(d), sender);
            }
        } else if (command == "1" || command == "3") {
            if (addressed) {
                if (command == "1") {
                    d.ip = Header(request, "USER_ARGUMENT2");
                    d.gateway = Header(request, "USER_ARGUMENT3");
                    d.mask = Header(request, "USER_ARGUMENT4");
                } else {
                    d.ip = d.factory_ip;
                    d.gateway = d.factory_gateway;
                    d.mask = d.factory_mask;
                }
            }
            if ((addressed && d.script.acknowledge) || d.script.acknowledge_any) {
                Queue(d, SearchAnswer(d, command == "1" ? 3 : 4), sender);
            }
        } else if (command == "2" && addressed) {
            ++d.blinks;
        }
    }
}

void FakeDiscoveryResponder::Run() {
    using Clock = std::chrono::steady_clock;
    char buffer[4096];
    while (!stop_) {
        int wait_ms = 10;
        if (socket_.WaitReadable(wait_ms) == platform::UdpSocket::Wait::kReady) {
            for (;;) {
                platform::UdpSocket::Datagram d = socket_.ReceiveFrom(buffer, sizeof buffer);
                if (d.bytes <= 0) break;
                Handle(std::string(buffer, static_cast<std::size_t>(d.bytes)), d.sender, d.destination,
                       d.interface_index);
            }
        }
        std::vector<Pending> due;
        {
            std::lock_guard lock(mutex_);
            Clock::time_point now = Clock::now();
            auto split =
                std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.due > now; });
            due.assign(split, pending_.end());
            pending_.erase(split, pending_.end());
        }
        for (const Pending& p : due) {
            const platform::Ipv4 to = p.to != 0 ? p.to : *platform::ParseIpv4(ssdp::kDiscoveryGroup);
            socket_.SendTo(p.bytes.data(), p.bytes.size(), to, kPort);
        }
    }
}

}  // namespace fake_discovery
