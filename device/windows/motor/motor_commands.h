#pragma once

// The command panel's rules without widgets: the command-word bits and the
// controls bound to them, the nine motion modes with the buttons each
// enables, and the mapping between override sliders and the bytes of
// holding register 9.

#include <array>
#include <cstdint>
#include <optional>

namespace device::motor {

// Bits of the command word that have a control.
constexpr int kBitCancel = 1;     // button 1226, toggles
constexpr int kBitPause = 2;      // button 1227, toggles
constexpr int kBitJogPlus = 5;    // button 1186, held
constexpr int kBitJogMinus = 6;   // button 1143, held
constexpr int kBitAckError = 8;   // button 1142, held
constexpr int kBitStart = 9;      // button 1218, held
constexpr int kBitTransfer = 31;  // check box 1224

enum class CommandKind { Toggle, Held, CheckBox };

struct CommandControl {
    int bit;
    int control_id;
    CommandKind kind;
};

constexpr std::array<CommandControl, 7> kCommandControls = {{
    {kBitCancel, 1226, CommandKind::Toggle},
    {kBitPause, 1227, CommandKind::Toggle},
    {kBitJogPlus, 1186, CommandKind::Held},
    {kBitJogMinus, 1143, CommandKind::Held},
    {kBitAckError, 1142, CommandKind::Held},
    {kBitStart, 1218, CommandKind::Held},
    {kBitTransfer, 1224, CommandKind::CheckBox},
}};

constexpr std::array<int, 4> kHeldBits = {kBitStart, kBitAckError, kBitJogPlus, kBitJogMinus};

// The command-word bits that have a control.
constexpr std::uint32_t BoundMask() {
    std::uint32_t mask = 0;
    for (const CommandControl& c : kCommandControls) mask |= 1u << c.bit;
    return mask;
}
// The bits of buttons that are only set while a person holds them.
constexpr std::uint32_t HeldMask() {
    std::uint32_t mask = 0;
    for (int bit : kHeldBits) mask |= 1u << bit;
    return mask;
}
// Bound bits that may be taken over from the device: toggles and bit 31.
constexpr std::uint32_t DeviceTakenMask() { return BoundMask() & ~HeldMask(); }

constexpr bool IsBound(int bit) { return bit >= 0 && bit < 32 && ((BoundMask() >> bit) & 1u) != 0; }
constexpr bool IsHeld(int bit) { return bit >= 0 && bit < 32 && ((HeldMask() >> bit) & 1u) != 0; }

// The flags a window starts with: Cancel and Pause set.
constexpr std::uint32_t kInitialFlags = (1u << kBitCancel) | (1u << kBitPause);

// Motion modes 0 to 8, the drop-down list's order.
constexpr int kModeCount = 9;
constexpr bool IsMotionMode(std::int64_t mode) { return mode >= 0 && mode < kModeCount; }

// The buttons that depend on the motion mode. Every valid mode also enables
// the check box, Pause, Cancel, Ack Error and both sliders.
struct ModeButtons {
    bool start = false;  // modes 1 to 6
    bool jog = false;    // modes 7 and 8 (Jog+ and Jog-)
    bool operator==(const ModeButtons&) const = default;
};
// No value outside 0 to 8: such a mode changes no control.
std::optional<ModeButtons> ButtonsForMode(int mode);

// Override sliders: velocity 0 to 199, acceleration 0 to 100, a tick every 50.
constexpr int kVelocitySliderMax = 199;
constexpr int kAccelSliderMax = 100;
constexpr int kSliderTick = 50;
// Slider position p -> signed byte p - 100, as the register's byte.
constexpr std::uint8_t ByteFromSlider(int position) { return static_cast<std::uint8_t>((position - 100) & 0xFF); }
// The override value (signed byte) of a slider position.
constexpr int OverrideFromSlider(int position) { return position - 100; }
// Register byte -> slider position (byte + 100) mod 256; may lie outside the
// slider's range, which then shows its nearest end.
constexpr int SliderFromByte(std::uint8_t b) { return (b + 100) % 256; }
constexpr int ClampSlider(int position, int max) { return position < 0 ? 0 : (position > max ? max : position); }
// The signed value of an override byte.
constexpr int OverrideFromByte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// The set-point edits' text as a number: leading blanks and a sign allowed,
// reading stops at the first other character, 0 without a number; values
// beyond 32 bits saturate.
std::int32_t ParseSetPointText(const char* text);

}  // namespace device::motor
