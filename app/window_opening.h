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
#include "discovery/free_host.h"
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

// The plain steps of reaching a device in another network, in discovery/.
using hostnet::Bytes;
using hostnet::FindFreeHost;
using hostnet::FreeHost;
using hostnet::Ipv4Bytes;
using hostnet::IsUnicastDeviceAddress;
using hostnet::kFirstFreeHost;
using hostnet::kLastFreeHost;
using hostnet::ProbeTarget;
using hostnet::SharesNetwork;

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
