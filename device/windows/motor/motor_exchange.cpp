#include "device/windows/motor/motor_exchange.h"

#include "device/windows/motor/motor_commands.h"

namespace device::motor {

MotorExchange::MotorExchange() : flags_(kInitialFlags) {}

void MotorExchange::SelectMotionMode(int index) { selected_mode_.store(IsMotionMode(index) ? index : -1); }

void MotorExchange::PressHeld(int bit) {
    if (IsHeld(bit)) flags_.fetch_or(1u << bit);
}

void MotorExchange::ReleaseHeld() { flags_.fetch_and(~HeldMask()); }

void MotorExchange::Toggle(int bit) {
    if (bit == kBitPause || bit == kBitCancel) flags_.fetch_xor(1u << bit);
}

void MotorExchange::SetTransferMode(bool continuous) {
    if (continuous) {
        flags_.fetch_or(1u << kBitTransfer);
    } else {
        flags_.fetch_and(~(1u << kBitTransfer));
    }
}

void MotorExchange::MoveVelocitySlider(int position) {
    user_velocity_position_.store(ClampSlider(position, kVelocitySliderMax));
    velocity_moved_.store(true);
}

void MotorExchange::MoveAccelSlider(int position) {
    user_accel_position_.store(ClampSlider(position, kAccelSliderMax));
    accel_moved_.store(true);
}

void MotorExchange::TakeFromDevice(const HoldingBlock& device) {
    target_position_.store(device.TargetPosition());
    target_velocity_.store(device.TargetVelocity());
    const std::int32_t mode = device.MotionMode();
    device_mode_.store(mode);
    selected_mode_.store(IsMotionMode(mode) ? mode : -1);

    const std::uint32_t word = device.CommandWord();
    command_word_.store(word);
    // Toggles and the transfer mode follow the device; held flags stay as
    // the buttons are.
    std::uint32_t flags = flags_.load();
    while (!flags_.compare_exchange_weak(flags, (flags & ~DeviceTakenMask()) | (word & DeviceTakenMask()))) {}

    velocity_moved_.store(false);
    accel_moved_.store(false);
    device_velocity_position_.store(SliderFromByte(device.VelocityByte()));
    device_accel_position_.store(SliderFromByte(device.AccelByte()));

    // The block now carries the device's values.
    last_position_ = device.TargetPosition();
    last_velocity_ = device.TargetVelocity();
    last_mode_ = mode;
    last_word_ = word;
    last_velocity_override_ = OverrideFromByte(device.VelocityByte());
    last_accel_override_ = OverrideFromByte(device.AccelByte());
}

void MotorExchange::Seed(const HoldingBlock& device) { TakeFromDevice(device); }

void MotorExchange::ReadBack(const HoldingBlock& device) { TakeFromDevice(device); }

void MotorExchange::PrepareWrite(HoldingBlock& block) {
    const std::int32_t position = target_position_.load();
    if (position != last_position_) {
        block.Set32(HoldingBlock::kTargetPosition, position);
        last_position_ = position;
    }
    const std::int32_t velocity = target_velocity_.load();
    if (velocity != last_velocity_) {
        block.Set32(HoldingBlock::kTargetVelocity, velocity);
        last_velocity_ = velocity;
    }
    // Without a selection the device's own mode is kept.
    const int selected = selected_mode_.load();
    const std::int32_t mode = selected >= 0 ? selected : device_mode_.load();
    if (mode != last_mode_) {
        block.Set32(HoldingBlock::kMotionMode, mode);
        last_mode_ = mode;
    }

    if (velocity_moved_.load()) {
        const int value = OverrideFromSlider(user_velocity_position_.load());
        if (value != last_velocity_override_) {
            last_velocity_override_ = value;
            block.SetVelocityByte(static_cast<std::uint8_t>(value & 0xFF));
        }
    }
    if (accel_moved_.load()) {
        const int value = OverrideFromSlider(user_accel_position_.load());
        if (value != last_accel_override_) {
            last_accel_override_ = value;
            block.SetAccelByte(static_cast<std::uint8_t>(value & 0xFF));
        }
    }

    const std::uint32_t flags = flags_.load();
    const std::uint32_t word = (block.CommandWord() & ~BoundMask()) | (flags & BoundMask());
    if (word != last_word_) {
        block.Set32(HoldingBlock::kCommandWord, static_cast<std::int32_t>(word));
        last_word_ = word;
    }
    command_word_.store(block.CommandWord());
}

}  // namespace device::motor
