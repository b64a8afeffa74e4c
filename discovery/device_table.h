#pragma once

// The devices found by discovery, and the five arguments that every
// discovery request carries.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "discovery/ssdp_message.h"

namespace ssdp {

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

// The process-wide table of 32 slots; discovery uses slots 0 to 30. Every
// access takes the table's lock, so the exchange may write it on one thread
// while another thread reads it.
class DeviceTable {
public:
    static constexpr int kSlotCount = 32;
    static constexpr int kUsableSlots = 31;

    DeviceTable() = default;
    DeviceTable(const DeviceTable&) = delete;
    DeviceTable& operator=(const DeviceTable&) = delete;

    // Zero-fills every slot.
    void Clear();
    // A copy of one slot (index 0..31).
    DeviceSlot Slot(int index) const;
    // A copy of every slot.
    std::array<DeviceSlot, kSlotCount> Snapshot() const;
    // Number of used slots (device address not empty).
    int UsedCount() const;
    // Takes a device known from an earlier search (a list of devices) as if
    // it had answered one: into the first free slot, unless a slot already
    // holds its MAC. False when every usable slot is taken.
    bool Keep(const DeviceSlot& device);

    // Applies one accepted response ("OK") to the table under the lock:
    // flag 1 adds a device whose MAC no slot holds; flag 3 or 4 from the device
    // that a settings command addresses (arguments.USER_ARGUMENT1) takes its
    // new IP address, gateway and mask. MACs are compared in the 20-byte form
    // that a slot keeps. An answer whose IP address does not convert is
    // dropped, with a line on standard error.
    AnswerOutcome ApplyAnswer(const Message& answer, const DiscoveryArguments& arguments);

private:
    mutable std::mutex mutex_;
    std::array<DeviceSlot, kSlotCount> slots_;
};

// The process-wide table that the main window shows.
DeviceTable& ProcessDeviceTable();

// Reads the location as four dotted decimal numbers (0..255), optionally
// followed by ":" and a port, and writes back "a.b.c.d". False when the text
// does not begin with four such numbers.
bool ReduceLocation(std::string_view location, std::string& address);

}  // namespace ssdp
