#pragma once

// Opening the debug window of the selected device from the main window.
//
// The user-interface thread takes the device of the current row, checks the
// adapter and the device's address and, when no address of the adapter lies
// in the device's /24 network, asks whether a secondary address may be
// added. Everything that waits (the ARP requests of the free-host search,
// adding the address and the pauses around its box, the ARP-table check)
// runs on a stoppable worker whose boxes go through the user-interface
// thread, so the main window keeps repainting. The worker ends by creating
// the window on the user-interface thread in the first free place of its
// family.

#include "discovery/adapter_table.h"
#include "discovery/arp_check.h"
#include "discovery/connection_info.h"
#include "platform/arp_probe.h"
#include "platform/worker.h"
#include "platform/stop.h"

class QWidget;

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace opening {

using Ipv4Bytes = std::array<std::uint8_t, 4>;

// Host numbers tried, in this order, when the adapter's own host number is
// taken in the device's network.
inline constexpr int kFirstFreeHost = 10;
inline constexpr int kLastFreeHost = 229;

// Not 0.x, 127.x, 224.0.0.0/4 or 255.x.
bool IsUnicastDeviceAddress(const Ipv4Bytes& device);
// Whether one of the adapter's addresses shares the device's first three bytes.
bool SharesNetwork(const hostnet::AdapterRecord& adapter, const Ipv4Bytes& device);
Ipv4Bytes Bytes(platform::Ipv4 address);

// The search for a free host number in the device's network: first the
// adapter's own host number (unless it is 0 or 255), then 10 to 229, each
// with one ARP request, until one is not answered. `code` is the last
// request's result: platform::kArpNoAnswer with the free `candidate`,
// platform::kArpAnswered when every number is taken, any other value an
// error of the request that ended the search.
struct FreeHost {
    int code = platform::kArpAnswered;
    platform::Ipv4 candidate = 0;
};
using ProbeTarget = std::function<int(platform::Ipv4 target, platform::StopToken stop)>;
FreeHost FindFreeHost(const Ipv4Bytes& device, std::uint8_t own_host, const ProbeTarget& probe,
                      platform::StopToken stop);

// What the opening takes from the main window, handed over when the
// opening is made.
struct OpeningHost {
    hostnet::ArpProbe arp_probe;
    std::chrono::milliseconds arp_timeout{1000};
    // The pauses before and after the box that tells the user a secondary
    // address has been added.
    std::chrono::milliseconds secondary_box_pause{200};
    std::chrono::milliseconds secondary_settle{2800};
    // Worker thread. Adds `candidate` (prefix 24) to the adapter; false (with
    // a box) when the kernel refuses it.
    std::function<bool(platform::StopToken stop, int adapter_index, platform::Ipv4 candidate)> add_secondary_address;
    // Worker thread. False (with a box) when the ARP table cannot be read or
    // another station answers for the device's address.
    std::function<bool(platform::StopToken stop, int adapter_index, platform::Ipv4 source, platform::Ipv4 target)>
        check_arp_table;
    // User-interface thread, the opening's last step: the device's window.
    std::function<void(const ConnectionInfo& info)> create_window;
    // The window the opening's boxes belong to (used on the user-interface
    // thread only); none: boxes modal to the whole program.
    QWidget* box_owner = nullptr;
};

// The opening's worker, one per main window.
class WindowOpening {
public:
    explicit WindowOpening(OpeningHost host) : host_(std::move(host)) {}
    ~WindowOpening() { Stop(); }
    WindowOpening(const WindowOpening&) = delete;
    WindowOpening& operator=(const WindowOpening&) = delete;

    struct Request {
        ConnectionInfo info;  // the device to open, with the main window's language
        int adapter_index = 0;
        hostnet::AdapterRecord adapter;  // as it stood when the opening began
        bool other_network = false;      // the user agreed to a secondary address
    };
    // User-interface thread: false (and nothing done) while an opening runs.
    bool Start(Request request);
    bool Busy() const { return busy_.load(); }
    // Ends a running opening at once; its boxes are closed unanswered.
    void Stop() { worker_.Stop(); }

private:
    void Run(const Request& request, platform::StopToken stop);
    // The free-host search and the secondary address; false ends the opening.
    bool MakeReachable(const Request& request, platform::StopToken stop);

    const OpeningHost host_;
    std::atomic<bool> busy_{false};
    platform::Worker worker_;
};

}  // namespace opening
