#pragma once

// The devices found by discovery, and the five arguments that every
// discovery request carries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <string>
#include <vector>

#include "discovery/ssdp_message.h"

namespace ssdp {

// The bytes of an answer's fields that a slot keeps.
inline constexpr std::size_t kMacFieldBytes = 20;
inline constexpr std::size_t kIpFieldBytes = 15;
inline constexpr std::size_t kAddressFieldBytes = 20;  // the location, the gateway and the mask
inline constexpr std::size_t kTypeFieldBytes = 128;
inline constexpr std::size_t kFirmwareFieldBytes = 128;
inline constexpr std::size_t kStationNameFieldBytes = 241;

// One discovered device. Each text field is a 256-byte array holding a
// NUL-terminated 8-bit text; a slot is free while its device address is
// empty, and the main window lists a slot while its MAC is not empty.
struct DeviceSlot {
    char device_address[256];  // "location" reduced to its four dotted numbers
    char ip[256];
    char mac[256];
    char gateway[256];
    char mask[256];
    char device_type[256];
    char firmware_version[256];
    char station_name[256];  // "info_3", encoded (see DeviceNameCodec)
    std::uint8_t ipv4[4];    // ip in binary form, network byte order

    DeviceSlot() { Clear(); }
    void Clear();
    bool IsFree() const { return device_address[0] == 0; }
};

// The five arguments of a discovery request: USER_ARGUMENT1 the device's MAC
// as the device reported it; USER_ARGUMENT2..4 the new IP address, gateway
// and subnet mask in dotted decimal; USER_ARGUMENT5 the DiscoveryCommand
// ("0" search, "1" set, "2" blink, "3" reset).
struct DiscoveryArguments {
    std::string USER_ARGUMENT1;
    std::string USER_ARGUMENT2;
    std::string USER_ARGUMENT3;
    std::string USER_ARGUMENT4;
    std::string USER_ARGUMENT5;

    // USER_ARGUMENT5 read as a decimal number (-1 when it is none).
    int Command() const;
    // Commands 1 and 3: they change a device's settings and expect an
    // acknowledgement.
    bool IsSettingCommand() const;
};

// What one answer did to the table.
enum class AnswerOutcome {
    kContinue,      // go on collecting
    kStop,          // flag 2: stop at once
    kAcknowledged,  // the addressed device acknowledged: stop at once
};

// The main window's table has 32 slots, of which discovery uses 0 to 30; a
// table without a limit (rigset-cli's) grows by one slot for each device
// that answers. Every access takes the table's lock, so the exchange may
// write it on one thread while another thread reads it.
class DeviceTable {
public:
    static constexpr int kSlotCount = 32;
    static constexpr int kUsableSlots = 31;
    struct NoLimit {};

    DeviceTable() : slots_(kSlotCount) {}
    explicit DeviceTable(NoLimit) : limited_(false) {}
    DeviceTable(const DeviceTable&) = delete;
    DeviceTable& operator=(const DeviceTable&) = delete;

    // Zero-fills every slot.
    void Clear();
    // A copy of one slot (index 0..31).
    DeviceSlot Slot(int index) const;
    // A copy of every slot.
    std::array<DeviceSlot, kSlotCount> Snapshot() const;
    // A copy of every used slot, in table order.
    std::vector<DeviceSlot> UsedSlots() const;
    // Number of used slots (device address not empty).
    int UsedCount() const;
    // Takes a device known from an earlier search (a list of devices) as if
    // it had answered one: into the first free slot, unless a slot already
    // holds its MAC. False when every usable slot is taken (never in a table
    // without a limit).
    bool Keep(const DeviceSlot& device);

    // Applies one accepted response ("OK") to the table under the lock:
    // flag 1 adds a device whose MAC no slot holds; flag 3 or 4 from the device
    // that a settings command addresses (arguments.USER_ARGUMENT1) takes its
    // new IP address, gateway and mask. Two MACs are one device as
    // device_key.h says. An answer whose IP address does not convert is
    // dropped, with a line on standard error.
    AnswerOutcome ApplyAnswer(const Message& answer, const DiscoveryArguments& arguments);

private:
    // The slots an answer may take: 0 to 30 of a limited table, all of one
    // without a limit.
    std::size_t Usable() const { return limited_ ? kUsableSlots : slots_.size(); }
    // The first free usable slot; a table without a limit grows by one.
    // nullptr when none is left.
    DeviceSlot* FreeSlot();
    // The used slot holding the device of this MAC; nullptr when none.
    DeviceSlot* Holder(std::string_view mac);

    mutable std::mutex mutex_;
    bool limited_ = true;
    std::vector<DeviceSlot> slots_;
    // Used slots by device key, in a table without a limit (where answers come by
    // the thousand): a search stays linear.
    std::unordered_map<std::string, std::size_t> by_mac_;
};

// The process-wide table that the main window shows.
DeviceTable& ProcessDeviceTable();

// Reads the location as four dotted decimal numbers (0..255), optionally
// followed by ":" and a port, and writes back "a.b.c.d". False when the text
// does not begin with four such numbers.
bool ReduceLocation(std::string_view location, std::string& address);

}  // namespace ssdp
