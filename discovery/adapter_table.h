#pragma once

// The PC's network adapters as the main window lists them: per adapter its
// IPv4 addresses in the kernel's order (an address that the program adds is
// appended), a description, the interface name and index. The table follows
// the system: it is read again whenever the kernel announces a change, and
// the addresses the program added are remembered, so that one that went
// (NetworkManager may remove it) can be added again when it is needed.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "platform/udp_socket.h"

namespace hostnet {

using platform::Ipv4;

inline constexpr int kMaxAdapters = 32;
inline constexpr int kMaxAdapterAddresses = 32;

struct AdapterRecord {
    // Number of addresses held (at most kMaxAdapterAddresses).
    std::uint8_t address_count = 0;
    // Network byte order, places 0 .. address_count - 1.
    std::array<Ipv4, kMaxAdapterAddresses> addresses{};
    // Only the text of the last address listed at enumeration is filled
    // ("a.b.c.d"); the others, and that of an added address, stay empty.
    std::array<std::string, kMaxAdapterAddresses> address_texts;
    // The interface alias, else the driver's name, else the interface name.
    std::string description;
    // The interface name.
    std::string friendly_name;
    int interface_index = 0;

    // The address at place address_count - 1: the one the adapter list shows,
    // searches listen on and ARP requests leave from.
    std::optional<Ipv4> LastAddress() const;
    // The adapter list's line: the last address text filled, " | ", the
    // description.
    std::string ComboLine() const;
};

// The process-wide adapter table. Every access takes its lock; records are
// handed out as copies.
class AdapterTable {
public:
    AdapterTable() = default;
    AdapterTable(const AdapterTable&) = delete;
    AdapterTable& operator=(const AdapterTable&) = delete;

    // Replaces the whole table (records beyond kMaxAdapters are dropped) with
    // the adapters as the kernel lists them (ReadAdapters). The addresses the
    // program added that an adapter still holds go to the end of its list,
    // in the order they were added (OrderAddedLast).
    void Assign(std::vector<AdapterRecord> records);
    int Count() const;
    std::optional<AdapterRecord> Record(int index) const;
    // The adapter of an interface index; nothing when none is listed.
    std::optional<AdapterRecord> RecordOf(int interface_index) const;
    // Remembers an address the program adds to an interface, once; false
    // when it was already noted.
    bool NoteAdded(int interface_index, Ipv4 address);
    // Forgets one noted address (one the kernel would not take).
    void ForgetAdded(int interface_index, Ipv4 address);
    // The addresses the program added to an interface, in the order added.
    std::vector<Ipv4> AddedAddresses(int interface_index) const;
    // Forgets every address noted as added (a new start).
    void ForgetAdded();
    std::optional<Ipv4> LastAddress(int index) const;
    // Appends an address to an adapter (nothing when it holds it already);
    // false when the index is out of range or the adapter already holds
    // kMaxAdapterAddresses.
    bool AppendAddress(int index, Ipv4 address);
    // Every address of every adapter, adapter by adapter.
    std::vector<Ipv4> AllAddresses() const;

private:
    struct Added {
        int interface_index = 0;
        Ipv4 address = 0;
    };
    mutable std::mutex mutex_;
    std::vector<AdapterRecord> records_;
    std::vector<Added> added_;
};

// Puts the addresses of `added` that the record holds at the end of its
// list, in the order of `added`, and gives the text of the list's line to
// the last of its other addresses: the list keeps showing the adapter's own
// address, searches listen on the address added last.
void OrderAddedLast(AdapterRecord& record, const std::vector<Ipv4>& added);

AdapterTable& ProcessAdapterTable();

// Reads the adapters of the calling thread's network namespace: every
// interface of a kind offered (platform::IsOfferedAdapter: not loopback,
// bridges, tun/tap and the other virtual kinds), in the kernel's order. Returns 0, or a negative
// netlink error code (records is then empty).
int ReadAdapters(std::vector<AdapterRecord>& records);

// Adds a secondary address (prefix 24, its broadcast address) to adapter
// `index` of the table through the network helper and, once the kernel has
// confirmed it, appends it to the adapter's addresses. Returns 0, or an
// error number: the kernel's, the helper's refusal (see
// platform::NetHelperAddAddress), ENOSPC when the record is full, EINVAL for
// a bad index; nothing is changed then. A stop ends the helper at once.
int AddSecondaryAddress(AdapterTable& table, int index, Ipv4 address, platform::StopToken stop = {});

// The adapter of `interface_index` as the kernel holds it now, after the
// addresses the program added to it (NoteAdded) that it no longer holds were
// added again through the network helper, as the first time. Nothing when
// the adapters cannot be read or the interface is gone. `error` gets 0, or
// the error number of the first address that could not be added again (the
// record then lacks it).
std::optional<AdapterRecord> RestoreAddedAddresses(const AdapterTable& table, int interface_index,
                                                   platform::StopToken stop = {}, int* error = nullptr);

}  // namespace hostnet
