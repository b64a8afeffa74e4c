// The motor driver's port rule, table types, command panel rules and the
// exchange of holding registers 0 to 9, without widgets.

#include "device/windows/motor/motor_commands.h"
#include "device/windows/motor/motor_exchange.h"
#include "device/profile/motor_port.h"

#include <gtest/gtest.h>
#include <string>

using namespace device::motor;

namespace {

TEST(MotorPort, FirmwareTextChoosesThePortNumberByNumber) {
    struct Case {
        std::string firmware;
        int port;
    };
    const Case cases[] = {
        {"1.0.2", 502},     {"1.0.2.0", 502},  {"01.0.2", 502},   {"1.0.2.", 502},
        {"1.00.2", 502},    {"1.0.3", 50002},  {"1.0", 50002},    {"1.1.2", 50002},
        {"", 50002},        {"1.0.20", 50002}, {"V1.0.2", 50002}, {"1.0.2 ", 50002},
        {"1.0.2.1", 50002}, {" 1.0.2", 50002}, {"1..0.2", 50002}, {std::string("1.0.2\0", 6), 50002},
    };
    for (const Case& c : cases) EXPECT_EQ(PortForFirmware(c.firmware), c.port) << '"' << c.firmware << '"';
}

TEST(MotorPort, LongFirmwareTextsSaturateInsteadOfOverflowing) {
    // Numbers far beyond 64 bits, with digits, letters and bytes above 0x7F;
    // none of them may wrap round to 1, 0 or 2.
    const std::string long_digits(5000, '9');
    const std::string cases[] = {
        long_digits,
        "1.0." + long_digits,
        "1.0.2." + long_digits,
        "1." + std::string(400, '0') + ".2",  // zeros stay 0: equal
        std::string(300, '/') + ".0.2",       // each '/' counts -1
        std::string(3000, '\xff') + "1.0.2",
        "1.0." + std::string(100, '0') + "2",  // 2 with leading zeros: equal
        "1.0." + long_digits + "2",
    };
    EXPECT_EQ(PortForFirmware(cases[0]), 50002);
    EXPECT_EQ(PortForFirmware(cases[1]), 50002);
    EXPECT_EQ(PortForFirmware(cases[2]), 50002);
    EXPECT_EQ(PortForFirmware(cases[3]), 502);
    EXPECT_EQ(PortForFirmware(cases[4]), 50002);
    EXPECT_EQ(PortForFirmware(cases[5]), 50002);
    EXPECT_EQ(PortForFirmware(cases[6]), 502);
    EXPECT_EQ(PortForFirmware(cases[7]), 50002);
    EXPECT_TRUE(SameVersion(long_digits, long_digits));
}

TEST(MotorPort, SubModelSelectsTheTableType) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 0}, {255, 0}};
    for (auto [sub, type] : cases) EXPECT_EQ(TableTypeForSubModel(static_cast<std::uint8_t>(sub)), type) << sub;
}

TEST(MotorCommands, EachModeEnablesItsButtons) {
    struct Case {
        int mode;
        std::optional<ModeButtons> buttons;
    };
    const Case cases[] = {
        {-1, std::nullopt},
        {0, ModeButtons{false, false}},
        {1, ModeButtons{true, false}},
        {2, ModeButtons{true, false}},
        {3, ModeButtons{true, false}},
        {4, ModeButtons{true, false}},
        {5, ModeButtons{true, false}},
        {6, ModeButtons{true, false}},
        {7, ModeButtons{false, true}},
        {8, ModeButtons{false, true}},
        {9, std::nullopt},
        {65535, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ButtonsForMode(c.mode), c.buttons) << c.mode;
}

TEST(MotorCommands, SliderPositionsAndOverrideBytes) {
    struct Case {
        int position;
        std::uint8_t byte;
    };
    const Case cases[] = {{0, 0x9C}, {50, 0xCE}, {100, 0x00}, {150, 0x32}, {199, 0x63}};
    for (const Case& c : cases) {
        EXPECT_EQ(ByteFromSlider(c.position), c.byte) << c.position;
        EXPECT_EQ(SliderFromByte(c.byte), c.position) << c.position;
    }
    // Register 9 = 0x9C63 read back: velocity slider 199, acceleration 0.
    EXPECT_EQ(SliderFromByte(0x63), 199);
    EXPECT_EQ(SliderFromByte(0x9C), 0);
    // Bytes outside a slider's range show its nearest end.
    EXPECT_EQ(ClampSlider(SliderFromByte(0x10), kAccelSliderMax), 100);
    EXPECT_EQ(ClampSlider(SliderFromByte(0x70), kVelocitySliderMax), 199);
    EXPECT_EQ(SliderFromByte(0x9B), 255);
}

TEST(MotorCommands, SetPointTextReadsLikeTheEdit) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"", 0},
        {"  42", 42},
        {"-17x", -17},
        {"+5", 5},
        {"abc", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"12 34", 12},
    };
    for (auto [text, value] : cases) EXPECT_EQ(ParseSetPointText(text), value) << text;
}

// A device block: position 123456, velocity -2000, mode 2, command word with
// held bits 5, 8, 9 and toggles 1, 31 set, register 8 0x1234, overrides
// 0x63 / 0x10.
HoldingBlock DeviceBlock() {
    HoldingBlock b;
    b.Set32(HoldingBlock::kTargetPosition, 123456);
    b.Set32(HoldingBlock::kTargetVelocity, -2000);
    b.Set32(HoldingBlock::kMotionMode, 2);
    b.Set32(HoldingBlock::kCommandWord, static_cast<std::int32_t>(0x8000032Bu));
    b.regs[8] = 0x1234;
    b.regs[9] = 0x1063;
    return b;
}

HoldingBlock Write(MotorExchange& ex, HoldingBlock image) {
    ex.PrepareWrite(image);
    return image;
}

TEST(MotorExchange, FirstBlockAfterConnectingRepeatsTheDeviceWithoutHeldBits) {
    MotorExchange ex;
    // A fresh window holds Pause and Cancel set; the device decides.
    const HoldingBlock device = DeviceBlock();
    ex.Seed(device);
    const HoldingBlock out = Write(ex, device);
    HoldingBlock expected = device;
    expected.Set32(HoldingBlock::kCommandWord, static_cast<std::int32_t>(0x8000000Bu));
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(ex.Flag(kBitPause));
    EXPECT_TRUE(ex.Flag(kBitCancel));
    EXPECT_TRUE(ex.Flag(kBitTransfer));
    // Unchanged afterwards.
    EXPECT_EQ(Write(ex, out), expected);
}

TEST(MotorExchange, HeldBitsOnlyWhileAButtonIsDown) {
    struct Step {
        const char* what;
        void (*act)(MotorExchange&);
        std::uint32_t held_bits;
    };
    const Step steps[] = {
        {"press start", [](MotorExchange& e) { e.PressHeld(kBitStart); }, 1u << kBitStart},
        {"press jog+", [](MotorExchange& e) { e.PressHeld(kBitJogPlus); }, (1u << kBitStart) | (1u << kBitJogPlus)},
        {"release", [](MotorExchange& e) { e.ReleaseHeld(); }, 0},
        {"press ack", [](MotorExchange& e) { e.PressHeld(kBitAckError); }, 1u << kBitAckError},
        {"read back while held", [](MotorExchange& e) { e.ReadBack(DeviceBlock()); }, 1u << kBitAckError},
        {"release", [](MotorExchange& e) { e.ReleaseHeld(); }, 0},
        {"press a toggle bit", [](MotorExchange& e) { e.PressHeld(kBitPause); }, 0},
        {"press jog-", [](MotorExchange& e) { e.PressHeld(kBitJogMinus); }, 1u << kBitJogMinus},
        {"reconnect while held", [](MotorExchange& e) { e.Seed(DeviceBlock()); }, 1u << kBitJogMinus},
        {"release", [](MotorExchange& e) { e.ReleaseHeld(); }, 0},
    };
    MotorExchange ex;
    ex.Seed(DeviceBlock());
    HoldingBlock image = DeviceBlock();
    for (const Step& s : steps) {
        s.act(ex);
        image = Write(ex, image);
        EXPECT_EQ(image.CommandWord() & HeldMask(), s.held_bits) << s.what;
        EXPECT_EQ(ex.Flags() & HeldMask(), s.held_bits) << s.what;
    }
}

TEST(MotorExchange, TogglesAndTransferModeSetTheirBits) {
    MotorExchange ex;
    HoldingBlock device = DeviceBlock();
    device.Set32(HoldingBlock::kCommandWord, 0x00000001);
    ex.Seed(device);
    ex.Toggle(kBitPause);
    ex.Toggle(kBitCancel);
    ex.SetTransferMode(true);
    HoldingBlock out = Write(ex, device);
    EXPECT_EQ(out.CommandWord(), 0x80000007u);
    ex.Toggle(kBitPause);
    ex.SetTransferMode(false);
    out = Write(ex, out);
    EXPECT_EQ(out.CommandWord(), 0x00000003u);
}

TEST(MotorExchange, ModeOutsideTheListIsWrittenBackUntilTheUserPicksOne) {
    MotorExchange ex;
    HoldingBlock device = DeviceBlock();
    device.Set32(HoldingBlock::kMotionMode, 9);
    ex.Seed(device);
    EXPECT_EQ(ex.SelectedMotionMode(), -1);
    HoldingBlock out = Write(ex, device);
    EXPECT_EQ(out.regs[4], 0);
    EXPECT_EQ(out.regs[5], 9);
    // The list showing no selection changes nothing either.
    ex.SelectMotionMode(-1);
    out = Write(ex, out);
    EXPECT_EQ(out.MotionMode(), 9);
    ex.SelectMotionMode(7);
    out = Write(ex, out);
    EXPECT_EQ(out.MotionMode(), 7);
}

TEST(MotorExchange, OverrideBytesChangeOnlyAfterTheUserMovesASlider) {
    MotorExchange ex;
    HoldingBlock device = DeviceBlock();
    device.regs[9] = 0x70F0;  // acceleration byte above its slider's range
    ex.Seed(device);
    EXPECT_EQ(ex.DeviceVelocityPosition(), 0xF0 + 100 - 256);
    EXPECT_EQ(ex.DeviceAccelPosition(), 0x70 + 100);
    HoldingBlock out = Write(ex, device);
    EXPECT_EQ(out.regs[9], 0x70F0);

    ex.MoveAccelSlider(0);
    out = Write(ex, out);
    EXPECT_EQ(out.regs[9], 0x9CF0);  // only the moved slider's byte
    ex.MoveVelocitySlider(199);
    out = Write(ex, out);
    EXPECT_EQ(out.regs[9], 0x9C63);

    // Reconnecting takes the device's bytes again.
    ex.Seed(device);
    out = Write(ex, device);
    EXPECT_EQ(out.regs[9], 0x70F0);
}

TEST(MotorExchange, ReadBackReplacesSetPointsAndTheNextWriteCarriesTheUsersValue) {
    MotorExchange ex;
    const HoldingBlock device = DeviceBlock();
    ex.Seed(device);
    ex.SetTargetPosition(100);
    HoldingBlock image = Write(ex, device);
    EXPECT_EQ(image.TargetPosition(), 100);

    // Another master moves the set point to 200 while we only read back.
    HoldingBlock other = image;
    other.Set32(HoldingBlock::kTargetPosition, 200);
    other.Set32(HoldingBlock::kMotionMode, 3);
    ex.ReadBack(other);
    EXPECT_EQ(ex.TargetPosition(), 200);
    EXPECT_EQ(ex.SelectedMotionMode(), 3);

    // Control comes back; the user sets 100 again, as the block last written.
    ex.SetTargetPosition(100);
    ex.SelectMotionMode(0);
    image = Write(ex, other);
    EXPECT_EQ(image.TargetPosition(), 100);
    EXPECT_EQ(image.MotionMode(), 0);
    EXPECT_EQ(image.regs[8], 0x1234);
}

}  // namespace
