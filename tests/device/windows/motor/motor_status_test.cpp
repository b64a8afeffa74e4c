// The motor driver's status display rules without widgets: decoding one
// register copy, LED colours, homing texts and colours, DC bus smoothing,
// the window's texts in both languages.

#include "device/windows/motor/motor_status.h"
#include "device/windows/motor/motor_texts.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace device::motor;

namespace {

TEST(MotorStatus, DecodesOneCopyOfTheImage) {
    std::vector<std::uint16_t> image(512, 0);
    image[0] = 0xFFFF;
    image[1] = 0xFFFE;  // actual position -2
    image[8] = 0x8000;
    image[9] = 0x0001;
    image[11] = 0x1205;  // homing state 5, high byte ignored
    image[14] = 0x0001;  // first unseen value 65536
    image[500] = 45;
    image[501] = 0x0001;
    image[502] = 0x0000;  // power-on count 65536
    image[505] = 0xFFFF;
    image[506] = 0;
    image[507] = 24000;
    const MotorStatus s = DecodeStatus(image);
    EXPECT_EQ(s.actual_position, -2);
    EXPECT_EQ(s.drive_status_word, 0x80000001u);
    EXPECT_EQ(s.homing_state, 5);
    EXPECT_EQ(s.unseen[0], 65536);
    EXPECT_EQ(s.device_temperature, 45);
    EXPECT_EQ(s.power_on_count, 65536);
    EXPECT_EQ(s.control_source, 0xFFFF);
    EXPECT_EQ(s.dc_bus_millivolts, 24000);
    // A short copy gives zeros, never a read past its end.
    EXPECT_EQ(DecodeStatus(std::vector<std::uint16_t>(12, 0xFFFF)), MotorStatus{});
}

TEST(MotorStatus, LedColoursOfStatusWords) {
    struct Case {
        std::uint32_t word;
        std::vector<std::pair<int, LedColour>> lit;  // every other LED grey
    };
    const Case cases[] = {
        {0x80000001u, {{0, LedColour::Green}, {31, LedColour::Red}}},
        {0x08000000u, {}},  // bit 27 has no LED
        {0x00800000u, {{23, LedColour::Orange}}},
        {0x00010000u, {{16, LedColour::Cyan}}},
        {0x0000E0C0u, {}},  // bits 6, 7, 13, 14, 15 have none
        {0x00401000u, {{12, LedColour::Green}, {22, LedColour::Cyan}}},
        {0xFFFFFFFFu, {}},  // checked below: every LED lit in its class colour
    };
    for (const Case& c : cases) {
        for (const StatusLed& led : StatusLeds()) {
            LedColour want = LedColour::Grey;
            for (auto [bit, colour] : c.lit)
                if (bit == led.bit) want = colour;
            if (c.word == 0xFFFFFFFFu) want = OnColourOfBit(led.bit);
            EXPECT_EQ(LedColourFor(c.word, led.bit), want) << std::hex << c.word << " bit " << std::dec << led.bit;
        }
    }
    std::set<int> bits;
    for (const StatusLed& led : StatusLeds()) bits.insert(led.bit);
    for (int none : {6, 7, 13, 14, 15, 27}) EXPECT_EQ(bits.count(none), 0u) << none;
    EXPECT_EQ(bits.size(), 26u);
}

TEST(MotorStatus, HomingTextsAndColoursInBothLanguages) {
    struct Case {
        int code;
        const char* en;
        const char* zh;
        HomingColour colour;
    };
    const Case cases[] = {
        {0, "Idle", "空闲", HomingColour::White},
        {3, "Searching for Encoder Z Signal", "搜索编码器Z信号", HomingColour::Amber},
        {5, "Homing Completed", "回零完成", HomingColour::Green},
        {7, "Homing Error: Limit Protection Enabled", "回零错误：限位保护功能被使能", HomingColour::Red},
        {14, "Reserved", "预留", HomingColour::Red},
        {15, "Homing state code out of range. Please update the software.", "回零状态代码超出范围，请更新软件",
         HomingColour::White},
        {20, "Homing state code out of range. Please update the software.", "回零状态代码超出范围，请更新软件",
         HomingColour::White},
        {-1, "Homing state code out of range. Please update the software.", "回零状态代码超出范围，请更新软件",
         HomingColour::White},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomingText(c.code, Language::English), c.en) << c.code;
        EXPECT_EQ(HomingText(c.code, Language::Chinese), c.zh) << c.code;
        EXPECT_EQ(TargetColour(c.code), c.colour) << c.code;
    }
    EXPECT_EQ(PaintOf(HomingColour::Green).background, (Rgb{0, 200, 80}));
    EXPECT_EQ(PaintOf(HomingColour::Green).text, (Rgb{255, 255, 255}));
    EXPECT_EQ(PaintOf(HomingColour::Amber).text, (Rgb{0, 0, 0}));
    EXPECT_EQ(PaintOf(HomingColour::Red).background, (Rgb{220, 20, 20}));
}

std::string Colours(HomingBlinker& blinker, const std::vector<int>& states) {
    std::string out;
    out.reserve(states.size());
    for (int s : states) {
        switch (blinker.Tick(s)) {
            case HomingColour::White:
                out += 'W';
                break;
            case HomingColour::Green:
                out += 'G';
                break;
            case HomingColour::Amber:
                out += 'A';
                break;
            case HomingColour::Orange:
                out += 'O';
                break;
            case HomingColour::Red:
                out += 'R';
                break;
        }
    }
    return out;
}

TEST(MotorStatus, HomingErrorsBlinkOtherStatesSettle) {
    {
        HomingBlinker b;  // error: red 5 ticks, white 6, period 11
        EXPECT_EQ(Colours(b, std::vector<int>(22, 7)), "RRRRRWWWWWWRRRRRWWWWWW");
    }
    {
        HomingBlinker b;  // amber, no blinking
        EXPECT_EQ(Colours(b, std::vector<int>(15, 3)), std::string(15, 'A'));
    }
    {
        HomingBlinker b;  // 7 -> 0 turns white at the next tick
        EXPECT_EQ(Colours(b, {7, 7, 0, 0}), "RRWW");
    }
    {
        HomingBlinker b;  // out of range: white
        EXPECT_EQ(Colours(b, {20, 20, 20}), "WWW");
    }
    {
        HomingBlinker b;  // a change after tick 4 of a period waits for the next one
        EXPECT_EQ(Colours(b, {3, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5, 5}), "AAAAAAAAAAAG");
    }
}

TEST(MotorStatus, DcBusStartsAtTheConnectValueAndSmoothsInSinglePrecision) {
    DcBusSmoother dc;
    EXPECT_EQ(dc.Start(24000), "24.00");
    std::vector<std::string> shown;
    shown.reserve(4);
    for (int i = 0; i < 4; ++i) shown.push_back(dc.Tick(25000).value_or("-"));
    EXPECT_EQ(shown, (std::vector<std::string>{"24.30", "24.51", "24.66", "24.76"}));
    // A constant reading: nothing to do once shown.
    DcBusSmoother steady;
    EXPECT_EQ(steady.Start(48123), "48.12");
    EXPECT_FALSE(steady.Tick(48123).has_value());
    // The ends of the 32-bit range stay inside it.
    DcBusSmoother extreme;
    extreme.Start(INT32_MAX);
    EXPECT_FALSE(extreme.Tick(INT32_MAX).has_value());
    for (int i = 0; i < 3; ++i) extreme.Tick(INT32_MIN);
    EXPECT_LT(extreme.Shown(), 0);
}

TEST(MotorTexts, EveryTextInBothLanguages) {
    EXPECT_EQ(TextOf(Text::MotionModeLabel, Language::English), "Motion Mode");
    EXPECT_EQ(TextOf(Text::MotionModeLabel, Language::Chinese), "运动模式");
    EXPECT_EQ(TextOf(Text::TransferLegend, Language::English), "0=Trigger 1=Continuous");
    EXPECT_EQ(TextOf(Text::TransferLegend, Language::Chinese), "0=单步 1=连续");
    EXPECT_EQ(TextOf(Text::DcBusLabel, Language::English), "DC Bus V:");
    EXPECT_EQ(TextOf(Text::DriverTemperatureLabel, Language::Chinese), "驱动芯片温度:");
    EXPECT_EQ(MotionModeText(7, Language::English), "Jog Mode");
    EXPECT_EQ(MotionModeText(8, Language::Chinese), "寸动模式");
    EXPECT_EQ(MotionModeText(9, Language::English), "");
    // Every text exists in both; only Jog+ and Jog- are the same.
    for (int t = 0; t <= static_cast<int>(Text::DriverTemperatureLabel); ++t) {
        const auto text = static_cast<Text>(t);
        EXPECT_FALSE(TextOf(text, Language::English).empty()) << t;
        EXPECT_FALSE(TextOf(text, Language::Chinese).empty()) << t;
        if (text != Text::JogPlus && text != Text::JogMinus) {
            EXPECT_NE(TextOf(text, Language::English), TextOf(text, Language::Chinese)) << t;
        }
    }
}

}  // namespace
