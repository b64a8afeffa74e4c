// The encoder's and the mixed I/O module's plain logic: values and status
// LEDs from registers, the bounded calibration text, the command word; and
// when the I/O windows may write their outputs around the device's control.

#include "device/frame/output_hand_back.h"
#include "device/windows/encoder/encoder_registers.h"
#include "device/windows/mixed/mixed_io_values.h"

#include <gtest/gtest.h>
#include <set>

namespace enc = device::encoder;
namespace mio = device::mixed_io;

namespace {

TEST(EncoderRegisters, ValuesHighHalfFirstAndSigned) {
    std::array<std::uint16_t, 14> r{};
    r[0] = 0xFFFF;  // -2
    r[1] = 0xFFFE;
    r[2] = 0x0001;  // 65538
    r[3] = 0x0002;
    r[8] = 0x8000;  // INT32_MIN
    r[10] = 0x8000;
    r[11] = 0x0001;
    r[12] = 0x0002;
    r[13] = 0xABCD;
    const enc::Readings got = enc::ReadingsFrom(r);
    EXPECT_EQ(got.values[0], -2);
    EXPECT_EQ(got.values[1], 65538);
    EXPECT_EQ(got.values[4], INT32_MIN);
    EXPECT_EQ(got.status, 0x80000001u);
    EXPECT_EQ(got.calibration, 0x0002ABCDu);
    // Too short a copy gives nothing rather than reading past it.
    std::array<std::uint16_t, 13> short_copy{};
    short_copy.fill(7);
    EXPECT_EQ(enc::ReadingsFrom(short_copy).status, 0u);
}

TEST(EncoderRegisters, StatusLedsCoverEveryBitButThreeToSix) {
    std::set<int> bits;
    std::set<int> ids;
    for (const enc::StatusLed& led : enc::StatusLeds()) {
        bits.insert(led.bit);
        ids.insert(led.id);
        EXPECT_EQ(led.on, led.bit >= 27 ? device::Led::Amber : device::Led::Green) << led.bit;
    }
    EXPECT_EQ(bits.size(), 28u);
    EXPECT_EQ(ids.size(), 28u);
    for (int b = 3; b <= 6; ++b) EXPECT_EQ(bits.count(b), 0u) << b;
    struct Case {
        int bit;
        int id;
        const char* label;
    };
    for (const Case& c : std::vector<Case>{{0, 1230, "正限位"},
                                           {1, 1232, "负限位"},
                                           {2, 1233, "静止"},
                                           {7, 1234, "位置1到达"},
                                           {14, 1241, "位置8到达"},
                                           {15, 1242, "速度1到达"},
                                           {22, 1249, "速度8到达"},
                                           {26, 1253, "比较器4"},
                                           {27, 1254, "超速"},
                                           {31, 1258, "警报:负限位触发"}}) {
        bool found = false;
        for (const enc::StatusLed& led : enc::StatusLeds()) {
            if (led.bit != c.bit) continue;
            found = true;
            EXPECT_EQ(led.id, c.id) << c.bit;
            EXPECT_EQ(led.label, c.label) << c.bit;
        }
        EXPECT_TRUE(found) << c.bit;
    }
}

TEST(EncoderRegisters, CalibrationTextIsBoundedByTheState) {
    struct Case {
        std::uint32_t word;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{0x00000000u, "没有运行校准"},
                                           {0x0001FFFFu, "自动校准中"},
                                           {0x00020000u, "自动校准失败"},
                                           {0x00031234u, "自动校准成功"},
                                           {0x00040000u, "4"},
                                           {0xFFFF0003u, "65535"}}) {
        EXPECT_EQ(enc::CalibrationText(c.word), c.text) << std::hex << c.word;
    }
}

TEST(EncoderRegisters, CommandWordAndItsRegisters) {
    EXPECT_EQ(enc::CommandWord(std::array<int, 4>{0, 0, 0, 0}), 0u);
    EXPECT_EQ(enc::CommandWord(std::array<int, 4>{1, 0, 1, 0}), 5u);
    EXPECT_EQ(enc::CommandWord(std::array<int, 4>{0, 0, 0, 7}), 8u);
    EXPECT_EQ(enc::CommandRegisters(0x00010006u), (std::array<std::uint16_t, 2>{1, 6}));
    EXPECT_EQ(enc::CommandRegisters(2u), (std::array<std::uint16_t, 2>{0, 2}));
}

TEST(MixedIoValues, PackAndUnpack) {
    EXPECT_EQ(mio::Pack({1, 0, 0, 1, 0, 1, 0, 0}), 0x29);
    // Only a flag of 1 sets its bit.
    EXPECT_EQ(mio::Pack({2, 1, 0, 0, 0, 0, 0, 255}), 0x02);
    EXPECT_EQ(mio::Unpack(0x81), (mio::Flags{1, 0, 0, 0, 0, 0, 0, 1}));
    for (int b = 0; b < 256; ++b) EXPECT_EQ(mio::Pack(mio::Unpack(static_cast<std::uint8_t>(b))), b);
}

TEST(MixedIoValues, LeadingIntegerAndLimits) {
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : std::vector<Case>{{"1234", 1234},
                                           {"  42abc", 42},
                                           {"-7", -7},
                                           {"+8", 8},
                                           {"", 0},
                                           {"abc", 0},
                                           {"-", 0},
                                           {"99999999999999999999", 2147483647},
                                           {"-99999999999999999999", -2147483647 - 1}}) {
        EXPECT_EQ(mio::LeadingInteger(c.text), c.value) << c.text;
    }
    struct Clamp {
        long long in;
        int out;
    };
    for (const Clamp& c : std::vector<Clamp>{
             {-1, 0}, {0, 0}, {123, 123}, {32767, 32767}, {32768, 32767}, {40000, 32767}, {-2147483648LL, 0}}) {
        EXPECT_EQ(mio::ClampAnalogOutput(c.in), c.out) << c.in;
    }
    EXPECT_EQ(mio::ChannelOfSetButton(1028), 0);
    EXPECT_EQ(mio::ChannelOfSetButton(1030), 1);
    EXPECT_EQ(mio::ChannelOfSetButton(1039), 2);
    EXPECT_EQ(mio::ChannelOfSetButton(1040), 3);
    for (int hidden : {1029, 1041, 1044, 0}) EXPECT_FALSE(mio::ChannelOfSetButton(hidden).has_value()) << hidden;
}

// Steps of the communication thread and what each cycle may do with the
// outputs.
TEST(OutputHandBack, NoWriteAfterTheDeviceHeldControlUntilTheOutputsAreTakenOver) {
    using Cycle = device::OutputHandBack::Cycle;
    enum class Step { Connected, ConnectedRefused, Cycle, TakenOver };
    struct Case {
        Step step;
        bool read;     // the cycle's status read succeeded
        bool allowed;  // the word (as read, or as last read) lets the window command
        Cycle expected;
    };
    const std::vector<std::pair<const char*, std::vector<Case>>> runs = {
        {"commands allowed throughout",
         {{Step::Connected, true, true, Cycle::Write}, {Step::Cycle, true, true, Cycle::Write}}},
        {"a failed status read with the word last read 0 writes as before",
         {{Step::Connected, true, true, Cycle::Write}, {Step::Cycle, false, true, Cycle::Write}}},
        {"the device takes control and gives it back",
         {{Step::Connected, true, true, Cycle::Write},
          {Step::Cycle, true, false, Cycle::Hold},
          {Step::Cycle, true, true, Cycle::TakeOver},
          // Until the window has taken the states over, every cycle reads again.
          {Step::Cycle, true, true, Cycle::TakeOver},
          {Step::TakenOver, true, true, Cycle::Write},
          {Step::Cycle, true, true, Cycle::Write}}},
        {"only a word read as 0 ends the hold",
         {{Step::Connected, true, true, Cycle::Write},
          {Step::Cycle, true, false, Cycle::Hold},
          {Step::Cycle, false, true, Cycle::Hold},
          {Step::Cycle, true, false, Cycle::Hold},
          {Step::Cycle, true, true, Cycle::TakeOver}}},
        {"control taken again before the take-over",
         {{Step::Connected, true, true, Cycle::Write},
          {Step::Cycle, true, false, Cycle::Hold},
          {Step::Cycle, true, true, Cycle::TakeOver},
          {Step::Cycle, true, false, Cycle::Hold},
          {Step::Cycle, true, true, Cycle::TakeOver},
          {Step::TakenOver, true, true, Cycle::Write},
          {Step::Cycle, true, true, Cycle::Write}}},
        {"connected while the device held control",
         {{Step::ConnectedRefused, true, false, Cycle::Hold}, {Step::Cycle, true, true, Cycle::TakeOver}}},
        {"a reconnection drops a hold of the last session",
         {{Step::Connected, true, true, Cycle::Write},
          {Step::Cycle, true, false, Cycle::Hold},
          {Step::Connected, true, true, Cycle::Write},
          {Step::Cycle, true, true, Cycle::Write}}},
    };
    for (const auto& [name, steps] : runs) {
        SCOPED_TRACE(name);
        device::OutputHandBack hand_back;
        for (size_t n = 0; n < steps.size(); ++n) {
            const Case& c = steps[n];
            SCOPED_TRACE("step " + std::to_string(n));
            switch (c.step) {
                case Step::Connected:
                case Step::ConnectedRefused:
                    hand_back.Connected(c.step == Step::Connected);
                    EXPECT_EQ(hand_back.Held(), c.expected != Cycle::Write);
                    break;
                case Step::TakenOver:
                    hand_back.TakenOver();
                    EXPECT_FALSE(hand_back.Held());
                    break;
                case Step::Cycle:
                    EXPECT_EQ(hand_back.Begin(c.read, c.allowed), c.expected);
                    EXPECT_EQ(hand_back.Held(), c.expected != Cycle::Write);
                    break;
            }
        }
    }
}

}  // namespace
