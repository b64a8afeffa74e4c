#pragma once

// Fake devices that speak the discovery protocol, for tests and for trying
// the program by hand.
//
// A FakeDiscoveryResponder owns one socket in a network namespace (normally
// the "devices" end of netns_fixture::VethPair): it binds 0.0.0.0:1901, joins
// 239.255.255.250 on its local address and answers to the group from that
// address. It plays any number of devices. A request sent to the group (or
// to the responder's own address) reaches every device, one sent to another
// address one device alone: the one whose link (a macvlan of its own MAC) it
// arrived on, else, on the shared link, the first device with that address,
// as a wire delivers a datagram to the one station whose MAC the sender's ARP
// resolved. On a search request (NK-SEARCH whose ST equals the devices'
// search target) with USER_ARGUMENT5
//   "0" every device answers with flag 1 and its MAC, IP, gateway, mask,
//       type, firmware version and encoded station name ("info_3");
//   "1" the device whose MAC equals USER_ARGUMENT1 takes USER_ARGUMENT2..4 as
//       its IP address, gateway and mask and acknowledges with flag 3;
//   "2" that device counts a blink and sends nothing;
//   "3" that device returns to its factory settings and acknowledges with
//       flag 4.
// A request sent to the group reaches every device; one sent to a single
// address reaches one device there, never several.
// Each device can be scripted to misbehave (FakeScript). Every request that
// arrives is logged, byte for byte.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "discovery/ssdp_constants.h"
#include "platform/net_namespace.h"
#include "platform/udp_socket.h"

namespace fake_discovery {

// How one device deviates from a well-behaved one.
struct FakeScript {
    bool silent = false;              // answers nothing at all
    int answer_delay_ms = 0;          // every answer leaves this much later
    int duplicates = 0;               // extra copies of every answer
    int search_flag = 1;              // flag of a search answer (2: stop, 3/4: stray ack)
    bool omit_mac = false;            // no "mac" header
    std::string search_target;        // ST of the answers; empty: the devices' target
    std::string location;             // LOCATION; empty: the IP address
    bool acknowledge = true;          // acknowledges set and reset commands
    bool acknowledge_any = false;     // acknowledges settings for any MAC, with its own
    std::size_t answer_size = 0;      // pads a search answer to exactly this many bytes
    bool announce_on_search = false;  // also sends alive, then bye-bye notifications
    bool answer_to_sender = false;    // answers the searching host's address (port 1901), not the group
};

// How a device comes back from a restart: it answers nothing for `away`,
// then still announces its old firmware for `old_for`, then the firmware
// `firmware_version` (empty: the old one). A device that replies to the
// reboot command before it goes down still answers `answers_before`
// searches as it was (with its old firmware); its restart begins with the
// last of them.
struct FakeRestart {
    std::chrono::milliseconds away{0};
    std::chrono::milliseconds old_for{0};
    std::string firmware_version;
    int answers_before = 0;
};

struct FakeDevice {
    std::string mac = "00:11:22:33:44:55";
    std::string ip = "192.0.2.10";
    std::string gateway = "192.0.2.254";
    std::string mask = "255.255.255.0";
    std::string device_type = "TALOS_GRA_ONE";
    std::string firmware_version = "1.0.3";
    std::string station_name = "Station1";  // as sent, in encoded form
    std::string usn = "uuid:fake-device";
    std::string sm_id = "1";
    FakeScript script;
    // Settings that a reset (command "3") restores; filled from ip, gateway
    // and mask when the device is added and left empty.
    std::string factory_ip, factory_gateway, factory_mask;
    int blinks = 0;  // blink requests received
    // After Restart: silent until `away_until`, the firmware `next_firmware`
    // from `old_until` on.
    std::chrono::steady_clock::time_point away_until{};
    std::chrono::steady_clock::time_point old_until{};
    std::string next_firmware;
    // A restart that begins once the device has given this many more
    // search answers (`pending_restart`).
    int answers_before_restart = 0;
    FakeRestart pending_restart;
};

// One request as it arrived.
struct ReceivedRequest {
    std::string bytes;
    platform::Ipv4 sender = 0;
    platform::Ipv4 destination = 0;              // the group, or the one address it was sent to
    std::map<std::string, std::string> headers;  // keys upper-cased
};

class FakeDiscoveryResponder {
public:
    FakeDiscoveryResponder(const platform::NetNamespace& ns, platform::Ipv4 local_address,
                           std::string search_target = ssdp::DiscoverySearchTarget());
    ~FakeDiscoveryResponder();
    FakeDiscoveryResponder(const FakeDiscoveryResponder&) = delete;
    FakeDiscoveryResponder& operator=(const FakeDiscoveryResponder&) = delete;

    // Devices may be added before and after Start. Returns the device's index.
    int AddDevice(FakeDevice device);
    // Device `index` listens on a link of its own (the interface with this
    // index in the responder's namespace, which carries its MAC): a
    // datagram to its address that arrives there is its alone.
    void SetDeviceLink(int index, int interface_index);
    // n devices with MACs 02:00:00:00:hh:ll and IPs 192.0.2.(first_host + i).
    void AddDevices(int n, int first_host = 10);

    // Opens the socket in the namespace and starts answering.
    bool Start(std::string* error);
    // Stops and joins the thread; also done by the destructor.
    void Stop();

    FakeDevice Device(int index) const;
    // The device restarts now, as `how` says (a reboot command that reached
    // its Modbus side).
    void Restart(int index, const FakeRestart& how);
    std::vector<ReceivedRequest> Requests() const;
    // Waits until `count` requests have arrived, at most timeout.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    // Sends any bytes to the group from the responder's address, now.
    bool SendRaw(const std::string& bytes);
    std::string AliveNotification(int index) const;
    std::string ByeByeNotification(int index) const;

    // The answer that a device sends to a search (flag given by its script).
    std::string SearchAnswer(const FakeDevice& device, int flag) const;

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
        platform::Ipv4 to = 0;  // 0: the group
    };

    void Run();
    // A request that reached `destination` (the group or a device's address).
    void Handle(const std::string& bytes, platform::Ipv4 sender, platform::Ipv4 destination, int link);
    // Whether device `i` takes a request sent to `destination` that arrived
    // on `link` (under mutex_).
    bool Reaches(std::size_t i, platform::Ipv4 destination, int link) const;
    // An answer of `device` to a request from `sender`.
    void Queue(const FakeDevice& device, std::string bytes, platform::Ipv4 sender);
    // The restart of `device` begins now (under mutex_).
    static void BeginRestart(FakeDevice& device, const FakeRestart& how);
    std::string AliveText(const FakeDevice& device) const;
    std::string ByeByeText(const FakeDevice& device) const;

    const platform::NetNamespace& ns_;
    platform::Ipv4 local_address_;
    std::string search_target_;
    platform::UdpSocket socket_;
    std::thread thread_;
    std::atomic<bool> stop_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<FakeDevice> devices_;
    std::vector<int> links_;  // per device: its own link's index, 0 for the shared one
    std::vector<ReceivedRequest> requests_;
    std::vector<Pending> pending_;
};

}  // namespace fake_discovery
