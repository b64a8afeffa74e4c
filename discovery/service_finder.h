#pragma once

// The discovery client: one ServiceFinder runs one exchange. It sends the
// search request (which also carries a command for one device) to the
// multicast group from every local address, listens on the chosen adapter
// for a given time, hands every accepted answer and notification to a
// callback, and writes the devices' data into a DeviceTable.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "discovery/device_table.h"
#include "discovery/ssdp_socket.h"
#include "platform/stop.h"

namespace ssdp {

// What a service says about itself.
class ServiceDescription {
public:
    ServiceDescription() = default;
    ServiceDescription(std::string location, std::string usn, std::string search_target, std::string product,
                       std::string version, std::string sm_id = {}, std::string device_type = {},
                       std::string firmware_version = {}, std::string info_1 = {}, std::string info_2 = {},
                       std::string info_3 = {}, std::string mac = {});
    virtual ~ServiceDescription() = default;
    ServiceDescription(const ServiceDescription&) = default;
    ServiceDescription& operator=(const ServiceDescription&) = default;

    std::string Location() const { return location_; }
    std::string Usn() const { return usn_; }
    std::string SearchTarget() const { return search_target_; }
    std::string SmId() const { return sm_id_; }
    std::string DeviceType() const { return device_type_; }
    std::string FirmwareVersion() const { return firmware_version_; }
    std::string Info1() const { return info_1_; }
    std::string Info2() const { return info_2_; }
    std::string Info3() const { return info_3_; }
    // The MAC an answer reports (empty for a notification).
    std::string Mac() const { return mac_; }
    std::string Product() const { return product_; }
    std::string Version() const { return version_; }

    // Same search target and USN.
    bool operator==(const ServiceDescription& other) const;

private:
    std::string location_;
    std::string usn_;
    std::string search_target_;
    std::string sm_id_;
    std::string device_type_;
    std::string firmware_version_;
    std::string info_1_;
    std::string info_2_;
    std::string info_3_;
    std::string mac_;
    std::string product_;
    std::string version_;
};

// Where a finder listens and what it works on, besides its texts.
struct FinderSetup {
    // The five request arguments; the finder keeps its own copy.
    DiscoveryArguments arguments;
    // Address of the chosen adapter: the listener joins the group there and
    // keeps only what arrives on that adapter.
    Ipv4 local_address = 0;
    // Where the request goes: 0 the group (a search of every device), else
    // one station's address (what answers there), from the local address.
    Ipv4 destination = 0;
    // Table that answers fill; nullptr: answers only reach the callback.
    DeviceTable* table = nullptr;
    // A stop request ends the collection of answers after the current wait
    // (at most 50 ms), as if its time had run out.
    platform::StopToken stop;
    // Bytes asked for the listener's receive buffer; 0: enough for a burst
    // of answers (MulticastSocket::OpenListener).
    int receive_buffer = 0;
};

class ServiceFinder {
public:
    struct ServiceUpdateEvent {
        enum Kind : std::int32_t { kAlive = 0, kByeBye = 1, kResponse = 2 };
        ServiceDescription description;
        std::int32_t kind = kAlive;
    };
    using Callback = std::function<void(const ServiceUpdateEvent&)>;

    // Parses the URL (it must hold an IPv4 host and a port), builds the request
    // and the interface list and opens the listener. Throws on a bad URL, on a
    // request text with a control byte, and when the interface list cannot be
    // read; a listener that cannot be opened is recorded in the errors.
    ServiceFinder(const std::string& url, const std::string& product, const std::string& version,
                  const std::string& search_target, const std::string& device_type_filter, const FinderSetup& setup);
    virtual ~ServiceFinder();
    ServiceFinder(const ServiceFinder&) = delete;
    ServiceFinder& operator=(const ServiceFinder&) = delete;

    // Sends the request once from every local address, the loopback entry
    // first; true when no send failed (failures are kept per address).
    bool SendSearchRequest();
    // Rebuilds the interface list; reopens the listener when it changed.
    void RefreshInterfaces();
    // Collects answers for duration_ms (waits of at most 50 ms). 1 the
    // exchange ended normally, 0 the listener could not be waited on, -1 the
    // time ran out on a settings command (1 or 3) that no device acknowledged.
    //
    // Every datagram waiting is read before the next is handled, so that a
    // burst of answers waits in this process rather than in the kernel's
    // receive buffer, which drops what it cannot hold.
    std::int32_t CollectAnswers(const Callback& callback, int duration_ms);
    // Datagrams the kernel dropped for the listener since it opened (its
    // receive buffer was full): answers lost. -1 when it cannot be read.
    long DroppedDatagrams();
    // Datagrams read from the listener but not handled when a collection
    // ended (its time ran out or it was stopped first), since the finder
    // was made: answers lost as well.
    long UnhandledAnswers() const;
    // The listener's receive buffer, as MulticastSocket reports it.
    int ReceiveBufferBytes() const;
    int ReceiveBufferWanted() const;
    // The error number of the last request's send from the local address
    // when the system refused it (EPERM: a firewall refuses it), else 0.
    int LocalSendError() const;
    std::string GetUrl() const;
    // Every error text in key order, joined; the errors are emptied.
    std::string TakeErrors();
    // The request as sent.
    std::string RequestText() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// "response OK " and the event's texts, one per line.
std::ostream& operator<<(std::ostream& out, const ServiceFinder::ServiceUpdateEvent& event);

}  // namespace ssdp
