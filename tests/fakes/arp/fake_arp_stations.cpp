#include "tests/fakes/arp/fake_arp_stations.h"

#include <algorithm>
#include <cstring>

#include "platform/ipv4_interfaces.h"

namespace fake_arp {

namespace {

// The fields of an Ethernet/IPv4 ARP packet, written out here by hand so the
// fake does not lean on the parser it tests.
constexpr std::size_t kPacketSize = 28;

std::uint16_t Big16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

FakeArpStations::FakeArpStations(const platform::NetNamespace& ns, std::string link, platform::Ipv4 address,
                                 std::vector<Station> stations)
    : ns_(ns), link_(std::move(link)), address_(address), stations_(std::move(stations)) {}

FakeArpStations::~FakeArpStations() { Stop(); }

bool FakeArpStations::Start(std::string* error) {
    std::string failure;
    const bool ran = ns_.Run([&] {
        std::vector<platform::Ipv4Link> links;
        int index = 0;
        if (platform::ListIpv4Links(links) == 0) {
            for (const platform::Ipv4Link& l : links)
                if (l.name == link_) index = l.index;
        }
        if (index == 0) {
            failure = "no link " + link_;
            return;
        }
        if (int e = socket_.OpenArp(index); e != 0) failure = "fake ARP socket: " + platform::ErrorNumberText(e);
    });
    if (!ran) failure = "cannot enter the namespace";
    if (!failure.empty()) {
        if (error != nullptr) *error = failure;
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void FakeArpStations::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    socket_.Close();
}

std::size_t FakeArpStations::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeArpStations::Answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

bool FakeArpStations::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_ >= count; });
}

void FakeArpStations::Answer(const std::uint8_t* request, std::size_t size) {
    if (size < kPacketSize) return;
    // Ethernet, IPv4, 6 and 4 bytes, a request, for our address.
    if (Big16(request) != 1 || Big16(request + 2) != 0x0800 || request[4] != 6 || request[5] != 4 ||
        Big16(request + 6) != 1 || std::memcmp(request + 24, &address_, 4) != 0) {
        return;
    }
    std::size_t heard = 0;
    {
        std::lock_guard lock(mutex_);
        heard = ++requests_;
    }
    changed_.notify_all();
    if (heard <= ignored_) return;
    const auto now = std::chrono::steady_clock::now();
    for (const Station& s : stations_) {
        Pending p;
        p.due = now + s.delay;
        p.bytes.assign(kPacketSize, 0);
        std::uint8_t* r = p.bytes.data();
        r[0] = 0, r[1] = 1, r[2] = 0x08, r[3] = 0x00, r[4] = 6, r[5] = 4, r[6] = 0, r[7] = 2;
        std::memcpy(r + 8, s.mac.data(), 6);  // sender: the station
        std::memcpy(r + 14, &address_, 4);    // at the address asked for
        std::memcpy(r + 18, request + 8, 6);  // target: the asker
        std::memcpy(r + 24, request + 14, 4);
        std::memcpy(p.to.data(), request + 8, 6);
        // Stable: equal delays keep the stations' order.
        const auto at = std::upper_bound(pending_.begin(), pending_.end(), p.due,
                                         [](auto due, const Pending& q) { return due < q.due; });
        pending_.insert(at, std::move(p));
    }
}

void FakeArpStations::Run() {
    std::uint8_t buffer[128];
    while (!stop_) {
        const auto now = std::chrono::steady_clock::now();
        while (!pending_.empty() && pending_.front().due <= now) {
            const Pending& p = pending_.front();
            if (socket_.Send(p.bytes.data(), p.bytes.size(), p.to) == 0) {
                std::lock_guard lock(mutex_);
                ++answers_;
            }
            pending_.erase(pending_.begin());
        }
        int wait_ms = 20;
        if (!pending_.empty()) {
            const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(pending_.front().due - now);
            wait_ms = static_cast<int>(std::clamp<long long>(until.count(), 0, 20));
        }
        if (socket_.WaitReadable(wait_ms) != platform::PacketSocket::Wait::kReady) continue;
        const platform::PacketSocket::Packet packet = socket_.Receive(buffer, sizeof buffer);
        if (packet.bytes < 0 || packet.outgoing) continue;
        Answer(buffer, static_cast<std::size_t>(packet.bytes));
    }
}

}  // namespace fake_arp
