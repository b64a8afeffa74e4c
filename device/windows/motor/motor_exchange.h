#pragma once

// What the motor-driver window writes into holding registers 0 to 9, and
// what it reads back from them, between the command panel (user-interface
// thread) and the communication thread. No widgets: the panel copies what its
// controls hold into this object, and shows what this object holds.
//
// Write mode (the device accepts commands): every cycle the communication
// thread takes the image's block, puts in what changed and writes it whole.
// Read-back mode: the device's block replaces the set points, the mode and
// the command bits.
//
// Rules that keep a connection from commanding the motor on its own:
// - everything written is first taken from the device (Seed);
// - the held bits (Start, Jog+, Jog-, Ack Error) are set only while the
//   panel reports a button down; they are never taken from the device;
// - a motion mode outside 0 to 8 is written back unchanged until the user
//   picks a mode;
// - an override byte is written only after the user moved its slider.
//
// Every shared field is atomic; the values last put into the block belong to
// the communication thread.

#include "device/windows/motor/motor_registers.h"

#include <atomic>
#include <cstdint>

namespace device::motor {

class MotorExchange {
public:
    MotorExchange();

    // --- user-interface thread ---
    void SetTargetPosition(std::int32_t value) { target_position_.store(value); }
    void SetTargetVelocity(std::int32_t value) { target_velocity_.store(value); }
    // The mode the user picked, -1 when the list shows no selection.
    void SelectMotionMode(int index);
    // A held button went down (bits 5, 6, 8, 9 only).
    void PressHeld(int bit);
    // Every held flag to 0: a button was released, the window lost the
    // focus or was hidden, or the command controls were disabled.
    void ReleaseHeld();
    // Pause (bit 2) and Cancel (bit 1).
    void Toggle(int bit);
    void SetTransferMode(bool continuous);
    // The user moved a slider to `position`.
    void MoveVelocitySlider(int position);
    void MoveAccelSlider(int position);

    // --- any thread ---
    std::int32_t TargetPosition() const { return target_position_.load(); }
    std::int32_t TargetVelocity() const { return target_velocity_.load(); }
    int SelectedMotionMode() const { return selected_mode_.load(); }
    // The mode the device reported last.
    std::int32_t DeviceMotionMode() const { return device_mode_.load(); }
    bool Flag(int bit) const { return ((flags_.load() >> bit) & 1u) != 0; }
    std::uint32_t Flags() const { return flags_.load(); }
    // The command word last written or read back.
    std::uint32_t CommandWord() const { return command_word_.load(); }
    // Slider positions of the device's override bytes ((byte + 100) mod 256,
    // possibly outside the sliders' ranges).
    int DeviceVelocityPosition() const { return device_velocity_position_.load(); }
    int DeviceAccelPosition() const { return device_accel_position_.load(); }
    bool VelocityMoved() const { return velocity_moved_.load(); }
    bool AccelMoved() const { return accel_moved_.load(); }

    // --- communication thread ---
    // After the full read on connecting: every value from the device's block.
    void Seed(const HoldingBlock& device);
    // Write mode: puts what changed into `block` (the image's block).
    void PrepareWrite(HoldingBlock& block);
    // Read-back mode: the device's block replaces set points, mode and
    // command bits.
    void ReadBack(const HoldingBlock& device);

private:
    void TakeFromDevice(const HoldingBlock& device);

    std::atomic<std::int32_t> target_position_{0};
    std::atomic<std::int32_t> target_velocity_{0};
    std::atomic<int> selected_mode_{-1};
    std::atomic<std::int32_t> device_mode_{0};
    std::atomic<std::uint32_t> flags_;
    std::atomic<std::uint32_t> command_word_{0};
    std::atomic<int> user_velocity_position_{100};
    std::atomic<int> user_accel_position_{100};
    std::atomic<bool> velocity_moved_{false};
    std::atomic<bool> accel_moved_{false};
    std::atomic<int> device_velocity_position_{100};
    std::atomic<int> device_accel_position_{100};

    // Communication thread only: what the block carries now.
    std::int32_t last_position_ = 0;
    std::int32_t last_velocity_ = 0;
    std::int32_t last_mode_ = 0;
    std::uint32_t last_word_ = 0;
    int last_velocity_override_ = 0;
    int last_accel_override_ = 0;
};

}  // namespace device::motor
