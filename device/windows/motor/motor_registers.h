#pragma once

// The motor driver's register map as the window uses it, and the block of
// holding registers 0 to 9 that carries its set points and commands.
//
// A 32-bit value occupies two registers, high word in the lower-numbered one,
// read as a signed two's-complement number.

#include <array>
#include <cstdint>

#include "device/link/device_registers.h"

namespace device::motor {

// Input registers.
constexpr int kActualPosition = 0;   // 0:1
constexpr int kActualVelocity = 2;   // 2:3
constexpr int kActualLoad = 4;       // 4:5
constexpr int kFollowingError = 6;   // 6:7
constexpr int kDriveStatusWord = 8;  // 8:9
constexpr int kHomingRegister = 11;  // low byte: HomingState
constexpr int kUnseenFirst = 14;     // seven 32-bit values, 14 to 27
constexpr int kUnseenCount = 7;
constexpr int kProcessInputCount = 30;  // input registers 0 to 29, read every cycle
constexpr int kDeviceTemperature = registers::kDeviceTemperature;
constexpr int kPowerOnCount = registers::kPowerOnCount;  // 501:502
constexpr int kControlSource = registers::kControlSource;
constexpr int kDcBusVoltage = 506;       // 506:507, thousandths of a volt
constexpr int kDriverTemperature = 508;  // 508:509

// Holding registers 0 to 9, written as one block.
constexpr int kBlockFirst = 0;
constexpr int kBlockCount = 10;

struct HoldingBlock {
    std::array<std::uint16_t, kBlockCount> regs{};

    static constexpr int kTargetPosition = 0;  // 0:1
    static constexpr int kTargetVelocity = 2;  // 2:3
    static constexpr int kMotionMode = 4;      // 4:5
    static constexpr int kCommandWord = 6;     // 6:7
    static constexpr int kSecondControl = 8;   // written back as read
    static constexpr int kOverrides = 9;       // low byte velocity, high byte acceleration

    std::int32_t Get32(int first) const {
        const auto i = static_cast<std::size_t>(first);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(regs[i]) << 16 | regs[i + 1]);
    }
    void Set32(int first, std::int32_t value) {
        const auto i = static_cast<std::size_t>(first);
        const auto u = static_cast<std::uint32_t>(value);
        regs[i] = static_cast<std::uint16_t>(u >> 16);
        regs[i + 1] = static_cast<std::uint16_t>(u & 0xFFFFu);
    }

    std::int32_t TargetPosition() const { return Get32(kTargetPosition); }
    std::int32_t TargetVelocity() const { return Get32(kTargetVelocity); }
    std::int32_t MotionMode() const { return Get32(kMotionMode); }
    std::uint32_t CommandWord() const { return static_cast<std::uint32_t>(Get32(kCommandWord)); }
    std::uint8_t VelocityByte() const { return static_cast<std::uint8_t>(regs[kOverrides] & 0xFFu); }
    std::uint8_t AccelByte() const { return static_cast<std::uint8_t>(regs[kOverrides] >> 8); }
    void SetVelocityByte(std::uint8_t b) {
        regs[kOverrides] = static_cast<std::uint16_t>((regs[kOverrides] & 0xFF00u) | b);
    }
    void SetAccelByte(std::uint8_t b) {
        regs[kOverrides] = static_cast<std::uint16_t>((regs[kOverrides] & 0x00FFu) | (b << 8));
    }

    bool operator==(const HoldingBlock&) const = default;
};

}  // namespace device::motor
