// The motor-driver window against the fake device: port, connecting, what
// reaches the device from the command panel, read-back mode, the status
// display in both languages, the process-data page, closing.

#include "device/frame/led_images.h"
#include "device/pages/tab_sub_dialog_vor_message.h"
#include "device/windows/motor/motor_commands.h"
#include "device/windows/motor/motor_panel.h"
#include "device/windows/motor/motor_status_view.h"
#include "device/windows/motor/vor_series_dialog.h"
#include "device/windows/page_set.h"
#include "device/windows/window_registry.h"
#include "platform/qt/message_box.h"
#include "tests/device/frame/frame_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using device::motor::HoldingBlock;
using device::motor::MotorPanel;
using fakes::ModbusRequest;
using frame_test::FrameFixture;
using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

using frame_test::Call;
using frame_test::Calls;

// Blocks of holding registers 0 to 9 the window wrote.
std::vector<HoldingBlock> BlockWrites(const std::vector<ModbusRequest>& requests) {
    std::vector<HoldingBlock> out;
    for (const auto& r : requests) {
        if (r.function != 16 || r.address != 0 || r.values.size() != 10) continue;
        HoldingBlock b;
        std::copy(r.values.begin(), r.values.end(), b.regs.begin());
        out.push_back(b);
    }
    return out;
}

HoldingBlock DeviceBlock(const fakes::FakeModbusDevice& device) {
    HoldingBlock b;
    for (int a = 0; a < 10; ++a) b.regs[static_cast<std::size_t>(a)] = device.HoldingRegister(a);
    return b;
}

void SetHolding32(fakes::FakeModbusDevice& device, int address, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    device.SetHoldingRegister(address, static_cast<std::uint16_t>(u >> 16));
    device.SetHoldingRegister(address + 1, static_cast<std::uint16_t>(u & 0xFFFF));
}

constexpr std::uint32_t kFactoryWord = 0x8000032Bu;  // bits 0 1 3 5 8 9 31
constexpr std::uint32_t kHeld = device::motor::HeldMask();

class MotorWindow : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        device_->SetRegisterMap(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver));
    }

    ConnectionInfo MotorInfo(int language = 0, std::uint8_t sub_model = 1) const {
        ConnectionInfo info = Info();
        info.device_type = "VOR_K_A";
        info.motor_sub_model = sub_model;
        info.language_index = LanguageFromIndex(language);
        return info;
    }

    VOR_SERIES_DIALOG* Open(const ConnectionInfo& info) {
        auto* w = new VOR_SERIES_DIALOG(info, StubPages(true, true));
        Start(w);
        return w;
    }
    VOR_SERIES_DIALOG* Open(int language = 0) { return Open(MotorInfo(language)); }
    void Close() {
        if (!window_) return;
        window_->OnCancel();
        delete window_.data();
    }

    VOR_SERIES_DIALOG* W() { return static_cast<VOR_SERIES_DIALOG*>(window_.data()); }
    MotorPanel* P() { return W()->Panel(); }
    // Polling, with at least `writes` blocks written since the log was cleared.
    bool WaitWrites(std::size_t writes = 3) {
        return WaitUntil(
            [&] { return W()->State() == LinkState::Poll && BlockWrites(device_->Requests()).size() >= writes; });
    }
    // Waits until the device holds a block for which `done` holds.
    bool WaitDevice(const std::function<bool(const HoldingBlock&)>& done) {
        return WaitUntil([&] { return done(DeviceBlock(*device_)); });
    }
    QLabel* Label(int id) { return W()->findChild<QLabel*>(QString::number(id)); }
    QPushButton* Button(int id) { return P()->Button(id); }
    void PickMode(int mode) {
        P()->ModeList()->setCurrentIndex(mode);
        emit P()->ModeList()->activated(mode);
    }
};

TEST_F(MotorWindow, ConnectsReadsEverythingAndWritesTheDevicesBlockWithoutHeldBits) {
    const HoldingBlock factory = DeviceBlock(*device_);
    ASSERT_EQ(factory.CommandWord(), kFactoryWord);
    Open();
    EXPECT_EQ(W()->Port(), 50002);
    EXPECT_EQ(W()->TableType(), 4);
    ASSERT_TRUE(WaitWrites(4));

    const auto calls = Calls(device_->Requests());
    const std::vector<Call> expected = {
        {4, 0, 1},     {4, 0, 18},                                                 // probe, input registers
        {4, 500, 12},  {3, 0, 10},    {3, 10, 100}, {3, 110, 100}, {3, 210, 100},  // status, block, parameters
        {3, 310, 100}, {3, 410, 100}, {3, 510, 2},                                 // full read ends
        {4, 500, 12},  {16, 0, 10},   {4, 0, 30},                                  // first cycle
    };
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<Call>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);

    // Every block repeats the device's, the held bits 5, 8 and 9 cleared;
    // the override bytes stay as the device has them (0x10 lies above the
    // acceleration slider's range).
    HoldingBlock want = factory;
    want.Set32(HoldingBlock::kCommandWord, static_cast<std::int32_t>(kFactoryWord & ~kHeld));
    for (const HoldingBlock& b : BlockWrites(device_->Requests())) EXPECT_EQ(b, want);

    EXPECT_EQ(W()->windowTitle().toStdString(), "VOR_K_A 调试窗口");
    EXPECT_EQ(W()->Timer1Interval(), 100);
    EXPECT_EQ(W()->Timer2Interval(), 100);
    EXPECT_EQ(log_->Count("param.ApplyPageTexts 4"), 1);
    EXPECT_EQ(log_->Count("recording.ApplyPageTexts 4"), 1);
    EXPECT_EQ(log_->Count("process.ApplyPageTexts"), 1);
    EXPECT_EQ(log_->Count("firmware.ApplyPageTexts"), 1);
    EXPECT_EQ(log_->Count("param.FillTable"), 1);
    EXPECT_EQ(param_->FirstValue(), device_->HoldingRegister(50));

    // The panel shows what the device holds.
    EXPECT_EQ(P()->ModeList()->currentIndex(), 2);
    EXPECT_EQ(P()->TargetPositionEdit()->text(), "123456");
    EXPECT_EQ(P()->TargetVelocityEdit()->text(), "-2000");
    EXPECT_EQ(P()->VelocitySlider()->value(), 199);
    EXPECT_EQ(P()->AccelSlider()->value(), 100);
    EXPECT_TRUE(P()->TransferCheck()->isChecked());
    EXPECT_TRUE(Button(MotorPanel::kStart)->isEnabled());
    EXPECT_FALSE(Button(MotorPanel::kJogPlus)->isEnabled());
    EXPECT_EQ(MotorPanel::ButtonLed(Button(MotorPanel::kCancel)), device::Led::Green);
    EXPECT_EQ(MotorPanel::ButtonLed(Button(MotorPanel::kPause)), device::Led::Red);
    EXPECT_TRUE(WaitUntil([&] { return MotorPanel::ButtonLed(Button(MotorPanel::kStart)) == device::Led::Grey; }));
    // A screen reader reads each button's light with it.
    const std::pair<int, const char*> lights[] = {{MotorPanel::kCancel, "指示灯亮（绿）"},
                                                  {MotorPanel::kPause, "指示灯灭（红）"},
                                                  {MotorPanel::kStart, "指示灯灭"}};
    for (const auto& [id, text] : lights) {
        const QAccessibleInterface* button = QAccessible::queryAccessibleInterface(Button(id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Description).toStdString(), text) << id;
    }
}

TEST_F(MotorWindow, ReconnectTakesTheDevicesNewBlockAndWritesNoHeldBit) {
    Open();
    ASSERT_TRUE(WaitWrites());
    device_->PowerOff();
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Reconnect; }));
    // Meanwhile another master left held bits and a new set point behind.
    SetHolding32(*device_, 0, 777);
    SetHolding32(*device_, 6, static_cast<std::int32_t>(kHeld | 0x10u));
    device_->ClearRequests();
    ASSERT_TRUE(device_->PowerOn());
    ASSERT_TRUE(WaitWrites());
    for (const HoldingBlock& b : BlockWrites(device_->Requests())) {
        EXPECT_EQ(b.CommandWord(), 0x10u);
        EXPECT_EQ(b.TargetPosition(), 777);
    }
    EXPECT_EQ(log_->Count("param.FillTable"), 1);
    EXPECT_EQ(log_->Count("param.ReadCurrentValues"), 1);
}

TEST_F(MotorWindow, ModeOutsideTheListIsWrittenBackUntilTheUserPicksOne) {
    SetHolding32(*device_, 4, 9);
    Open();
    ASSERT_TRUE(WaitWrites());
    EXPECT_EQ(P()->ModeList()->currentIndex(), -1);
    for (const HoldingBlock& b : BlockWrites(device_->Requests())) {
        EXPECT_EQ(b.regs[4], 0);
        EXPECT_EQ(b.regs[5], 9);
    }
    PickMode(7);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return b.MotionMode() == 7; }));
    EXPECT_TRUE(Button(MotorPanel::kJogPlus)->isEnabled());
    EXPECT_TRUE(Button(MotorPanel::kJogMinus)->isEnabled());
    EXPECT_FALSE(Button(MotorPanel::kStart)->isEnabled());
    PickMode(0);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return b.MotionMode() == 0; }));
    for (int id : {MotorPanel::kStart, MotorPanel::kJogPlus, MotorPanel::kJogMinus})
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    for (int id : {MotorPanel::kPause, MotorPanel::kCancel, MotorPanel::kAckError})
        EXPECT_TRUE(Button(id)->isEnabled()) << id;
    EXPECT_TRUE(P()->TransferCheck()->isEnabled());
    EXPECT_TRUE(P()->VelocitySlider()->isEnabled());
}

TEST_F(MotorWindow, OverrideBytesChangeOnlyWhenTheUserMovesASlider) {
    // Both bytes (+112) lie above the sliders' ranges: the sliders show
    // their ends, the device keeps its bytes.
    device_->SetHoldingRegister(9, 0x7070);
    Open();
    ASSERT_TRUE(WaitWrites(5));
    EXPECT_EQ(P()->VelocitySlider()->value(), 199);
    EXPECT_EQ(P()->AccelSlider()->value(), 100);
    for (const HoldingBlock& b : BlockWrites(device_->Requests())) EXPECT_EQ(b.regs[9], 0x7070);

    struct Step {
        QSlider* (MotorPanel::*slider)() const;
        int position;
        std::uint16_t reg9;
    };
    const Step steps[] = {{&MotorPanel::AccelSlider, 0, 0x9C70},
                          {&MotorPanel::VelocitySlider, 150, 0x9C32},
                          {&MotorPanel::VelocitySlider, 199, 0x9C63},
                          {&MotorPanel::VelocitySlider, 100, 0x9C00},
                          {&MotorPanel::AccelSlider, 100, 0x0000}};
    for (const Step& s : steps) {
        (P()->*s.slider)()->setValue(s.position);
        EXPECT_TRUE(WaitDevice([&](const HoldingBlock& b) { return b.regs[9] == s.reg9; })) << std::hex << s.reg9;
    }
}

TEST_F(MotorWindow, HeldButtonsCommandOnlyWhileHeld) {
    Open();
    ASSERT_TRUE(WaitWrites());
    PickMode(7);
    ASSERT_TRUE(WaitDevice([](const HoldingBlock& b) { return b.MotionMode() == 7; }));

    struct Case {
        const char* how;
        int button;
        int bit;
        std::function<void()> let_go;
    };
    const Case cases[] = {
        {"release", MotorPanel::kJogPlus, device::motor::kBitJogPlus,
         [this] { QTest::mouseRelease(Button(MotorPanel::kJogPlus), Qt::LeftButton); }},
        {"drag off the button", MotorPanel::kJogMinus, device::motor::kBitJogMinus,
         [this] {
             QTest::mouseMove(Button(MotorPanel::kJogMinus), QPoint(-50, -50));
             QMouseEvent move(QEvent::MouseMove, QPointF(-50, -50), QPointF(-50, -50), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(Button(MotorPanel::kJogMinus), &move);
         }},
        {"window hidden", MotorPanel::kAckError, device::motor::kBitAckError,
         [this] {
             W()->hide();
             W()->show();
         }},
        {"window deactivated", MotorPanel::kJogPlus, device::motor::kBitJogPlus,
         [this] {
             QEvent change(QEvent::ActivationChange);
             if (!W()->isActiveWindow())
                 QApplication::sendEvent(W(), &change);
             else
                 W()->hide(), W()->show();
         }},
        {"commands disabled", MotorPanel::kJogMinus, device::motor::kBitJogMinus,
         [this] {
             device_->SetInputRegister(505, 1);
             ASSERT_TRUE(WaitUntil([&] { return !P()->ModeList()->isEnabled(); }));
             device_->SetInputRegister(505, 0);
             ASSERT_TRUE(WaitUntil([&] { return P()->ModeList()->isEnabled(); }));
             PickMode(7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QPushButton* button = Button(c.button);
        ASSERT_TRUE(button->isEnabled());
        QTest::mousePress(button, Qt::LeftButton);
        // The image turns green at once, the bit reaches the device.
        EXPECT_EQ(MotorPanel::ButtonLed(button), device::Led::Green);
        EXPECT_TRUE(WaitDevice([&](const HoldingBlock& b) { return (b.CommandWord() >> c.bit) & 1u; }));
        c.let_go();
        EXPECT_EQ(W()->Exchange().Flags() & kHeld, 0u);
        EXPECT_TRUE(WaitDevice([&](const HoldingBlock& b) { return (b.CommandWord() & kHeld) == 0; }));
        device_->ClearRequests();
        ASSERT_TRUE(WaitWrites(3));
        for (const HoldingBlock& b : BlockWrites(device_->Requests())) EXPECT_EQ(b.CommandWord() & kHeld, 0u);
        if (button->isDown()) QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return MotorPanel::ButtonLed(button) == device::Led::Grey; }));
    }

    // Start in a positioning mode, released anywhere: bits 5, 6, 8, 9 clear together.
    PickMode(1);
    QTest::mousePress(Button(MotorPanel::kStart), Qt::LeftButton);
    QTest::mousePress(Button(MotorPanel::kAckError), Qt::LeftButton);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return (b.CommandWord() & kHeld) == 0x300u; }));
    QTest::mouseRelease(Button(MotorPanel::kStart), Qt::LeftButton);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return (b.CommandWord() & kHeld) == 0; }));
}

TEST_F(MotorWindow, TogglesTransferModeAndSetPointsReachTheDevice) {
    Open();
    ASSERT_TRUE(WaitWrites());
    std::int32_t answer = INT32_MIN;
    std::int32_t asked = 0;
    P()->SetConfirmFunction([&](std::int32_t current, Language) {
        asked = current;
        return answer;
    });
    QTest::mouseClick(Button(MotorPanel::kSetPosition), Qt::LeftButton);
    EXPECT_EQ(asked, 123456);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return b.regs[0] == 0x8000 && b.regs[1] == 0x0000; }));
    answer = INT32_MAX;
    QTest::mouseClick(Button(MotorPanel::kSetVelocity), Qt::LeftButton);
    EXPECT_EQ(asked, -2000);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return b.regs[2] == 0x7FFF && b.regs[3] == 0xFFFF; }));
    EXPECT_EQ(P()->TargetVelocityEdit()->text(), "2147483647");

    QTest::mouseClick(Button(MotorPanel::kPause), Qt::LeftButton);
    EXPECT_EQ(MotorPanel::ButtonLed(Button(MotorPanel::kPause)), device::Led::Green);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return b.CommandWord() == 0x8000000Fu; }));
    QTest::mouseClick(Button(MotorPanel::kCancel), Qt::LeftButton);
    QTest::mouseClick(P()->TransferCheck(), Qt::LeftButton);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) { return b.CommandWord() == 0x0000000Du; }));
    // Bit 0 and 3 (no control) and register 8 stay as the device had them.
    EXPECT_EQ(device_->HoldingRegister(8), 0x1234);
}

TEST_F(MotorWindow, ReadBackModeFollowsTheDeviceAndWritesNothing) {
    Open();
    ASSERT_TRUE(WaitWrites());
    device_->SetInputRegister(505, 1);
    ASSERT_TRUE(WaitUntil([this] { return !P()->ModeList()->isEnabled(); }));
    Spin(50ms);
    device_->ClearRequests();
    SetHolding32(*device_, 0, 42);
    SetHolding32(*device_, 4, 3);
    SetHolding32(*device_, 6, static_cast<std::int32_t>(0x80000204u));  // Start and Pause on the device
    device_->SetHoldingRegister(9, 0x9C63);
    ASSERT_TRUE(WaitUntil([this] {
        return P()->TargetPositionEdit()->text() == "42" && P()->ModeList()->currentIndex() == 3 &&
               P()->VelocitySlider()->value() == 199 && P()->AccelSlider()->value() == 0;
    }));
    EXPECT_TRUE(WaitUntil([this] { return MotorPanel::ButtonLed(Button(MotorPanel::kStart)) == device::Led::Green; }));
    EXPECT_EQ(W()->Exchange().Flags() & kHeld, 0u);
    for (int id : {MotorPanel::kStart, MotorPanel::kPause, MotorPanel::kCancel, MotorPanel::kAckError,
                   MotorPanel::kJogPlus, MotorPanel::kJogMinus, MotorPanel::kSetPosition, MotorPanel::kSetVelocity})
        EXPECT_FALSE(Button(id)->isEnabled()) << id;
    EXPECT_FALSE(P()->TransferCheck()->isEnabled());
    EXPECT_FALSE(P()->VelocitySlider()->isEnabled());
    EXPECT_FALSE(P()->TargetPositionEdit()->isEnabled());
    const auto calls = Calls(device_->Requests());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Call{16, 0, 10}), 0);
    EXPECT_GT(std::count(calls.begin(), calls.end(), Call{3, 0, 10}), 0);

    // Control comes back: the motor starts disabled, the set points stay.
    device_->ClearRequests();
    device_->SetInputRegister(505, 0);
    ASSERT_TRUE(WaitUntil([this] { return P()->ModeList()->isEnabled(); }));
    EXPECT_EQ(P()->ModeList()->currentIndex(), 0);
    EXPECT_TRUE(WaitDevice([](const HoldingBlock& b) {
        return b.MotionMode() == 0 && b.TargetPosition() == 42 && b.CommandWord() == 0x80000004u && b.regs[9] == 0x9C63;
    }));
    EXPECT_TRUE(Button(MotorPanel::kSetPosition)->isEnabled());
}

// Pixels of `image` in the body colour of the LED `led`.
int LedBodyPixels(const QImage& image, device::Led led) {
    const QRgb body = device::LedImage(led).toImage().pixel(10, 11);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == body;
    return n;
}

TEST_F(MotorWindow, CommandFlagsKeepTheirColoursWhileCommandsAreRefused) {
    // The device holds the controls: Jog+, Jog- and Start set on it.
    device_->SetInputRegister(505, 1);
    SetHolding32(*device_, 6, 0x260);
    Open();
    ASSERT_TRUE(WaitUntil([this] {
        return W()->State() == LinkState::Poll &&
               MotorPanel::ButtonLed(Button(MotorPanel::kStart)) == device::Led::Green;
    }));
    struct Case {
        int id;
        device::Led led;
    };
    const Case cases[] = {{MotorPanel::kStart, device::Led::Green},    {MotorPanel::kJogPlus, device::Led::Green},
                          {MotorPanel::kJogMinus, device::Led::Green}, {MotorPanel::kAckError, device::Led::Grey},
                          {MotorPanel::kPause, device::Led::Red},      {MotorPanel::kCancel, device::Led::Red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QPushButton* button = Button(c.id);
        ASSERT_FALSE(button->isEnabled());
        EXPECT_EQ(MotorPanel::ButtonLed(button), c.led);
        // As drawn: the disabled button shows its LED in the LED's own colour.
        const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GE(LedBodyPixels(drawn, c.led), 20);
        EXPECT_TRUE(button->icon().pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32) ==
                    device::LedImage(c.led).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(MotorWindow, StatusShowsLiveInBothLanguages) {
    struct Case {
        int language;
        const char* mode_label;
        const char* start;
        const char* homing;
        const char* tab0;
        const char* dc_label;
        const char* led_caption;
    };
    const Case cases[] = {
        {1, "Motion Mode", "Start", "Homing Completed", "Parameters", "DC Bus V:", "Enabled"},
        {0, "运动模式", "启动任务", "回零完成", "参数表", "直流母线电压:", "使能"},
        {2, "运动模式", "启动任务", "回零完成", "参数表", "直流母线电压:", "使能"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Open(c.language);
        ASSERT_TRUE(WaitWrites(1));
        // The connect value shows at once, in the display's forma
        EXPECT_EQ(W()->StatusView()->DcBusStatic()->text(), "24.00");
        EXPECT_EQ(Label(1178)->text(), c.mode_label);
        EXPECT_EQ(Button(MotorPanel::kStart)->text(), c.start);
        EXPECT_EQ(Label(1421)->text(), c.dc_label);
        EXPECT_EQ(Label(1172)->text(), c.led_caption);
        EXPECT_EQ(W()->Tabs()->tabText(0), c.tab0);
        EXPECT_EQ(W()->StatusView()->HomingEdit()->text(), c.homing);
        EXPECT_EQ(W()->StatusStatic()->text(), c.language == 1 ? "Connected" : "已连接");
        EXPECT_EQ(W()->windowTitle(), c.language == 1 ? "VOR_K_A Debug Window" : "VOR_K_A 调试窗口");
        EXPECT_EQ(P()->ModeList()->itemText(7), c.language == 1 ? "Jog Mode" : "点动模式");
        // Status word 0x00810021: bits 0, 5 green, 16 cyan, 23 orange.
        auto* view = W()->StatusView();
        EXPECT_EQ(device::LedOf(view->Led(0)), device::Led::Green);
        EXPECT_EQ(device::LedOf(view->Led(5)), device::Led::Green);
        EXPECT_EQ(device::LedOf(view->Led(16)), device::Led::Cyan);
        EXPECT_EQ(device::LedOf(view->Led(23)), device::Led::Amber);
        EXPECT_EQ(device::LedOf(view->Led(31)), device::Led::Grey);
        EXPECT_EQ(W()->findChild<QLineEdit*>("1151")->text(), "5000");
        EXPECT_EQ(W()->findChild<QLineEdit*>("1131")->text(), "-1200");
        EXPECT_TRUE(WaitUntil([&] {
            return view->DriverTemperatureStatic()->text() == "40" && Label(1229)->text() == "36" &&
                   view->HomingColourShown() == device::motor::HomingColour::Green;
        }));

        // The device changes: the display follows within a tick or two.
        device_->SetInputRegister(8, 0x8000);
        device_->SetInputRegister(9, 0x0001);
        device_->SetInputRegister(11, 7);
        device_->SetInputRegister(0, 0xFFFF);
        device_->SetInputRegister(1, 0xFFFE);
        EXPECT_TRUE(WaitUntil([&] {
            return device::LedOf(view->Led(31)) == device::Led::Red &&
                   device::LedOf(view->Led(16)) == device::Led::Grey &&
                   W()->findChild<QLineEdit*>("1151")->text() == "-2" &&
                   view->HomingColourShown() == device::motor::HomingColour::Red;
        }));
        EXPECT_EQ(view->HomingEdit()->text().toStdString(),
                  device::motor::HomingText(7, LanguageFromIndex(c.language)));
        // The error blinks: white within the period.
        EXPECT_TRUE(WaitUntil([&] { return view->HomingColourShown() == device::motor::HomingColour::White; }));
        device_->SetRegisterMap(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver));
        Close();
    }
}

TEST_F(MotorWindow, ProcessDataPageShowsTheTelegramsOfOneCycle) {
    device::FramePages pages = StubPages(true, false);
    pages.process_data = device::MakeMotorProcessDataPage();
    auto* page = dynamic_cast<TAB_SUB_DIALOG_VOR_MESSAGE*>(pages.process_data.get());
    ASSERT_NE(page, nullptr);
    Start(new VOR_SERIES_DIALOG(MotorInfo(1), std::move(pages)));
    ASSERT_TRUE(WaitWrites());
    EXPECT_EQ(page->Label(0)->text(), "Actual Position (lu)");
    EXPECT_EQ(W()->Tabs()->tabText(1), "Message Details");
    ASSERT_TRUE(WaitUntil([&] {
        return page->ValueEdit(0)->text() == "5000" && page->ValueEdit(15)->text() == "123456" &&
               page->ValueEdit(18)->text() == QString::number(static_cast<std::int32_t>(kFactoryWord & ~kHeld));
    }));
    EXPECT_EQ(page->ValueEdit(5)->text(), QString::number(0x00071205));
    EXPECT_EQ(device::LedOf(page->Led(4, 0)), device::Led::Green);
    EXPECT_EQ(device::LedOf(page->Led(4, 1)), device::Led::Grey);
    EXPECT_EQ(device::LedOf(page->Led(18, 31)), device::Led::Green);
    EXPECT_EQ(device::LedOf(page->Led(18, 5)), device::Led::Grey);
    // Each copy holds input and output registers of one moment: a changing
    // pair on the device never shows half of an update.
    EXPECT_EQ(page->Copy()[30], device_->HoldingRegister(0));
}

TEST_F(MotorWindow, FirmwareOneZeroTwoConnectsOnPort502) {
    auto legacy = std::make_unique<fakes::FakeModbusDevice>(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver));
    ASSERT_TRUE(legacy->Start("127.0.0.1", 502)) << legacy->ErrorText();
    device_->ClearRequests();
    ConnectionInfo info = MotorInfo(0, 3);
    info.firmware_version = "1.0.2";
    Open(info);
    EXPECT_EQ(W()->Port(), 502);
    EXPECT_EQ(W()->TableType(), 6);
    ASSERT_TRUE(WaitUntil([&] { return BlockWrites(legacy->Requests()).size() >= 2; }));
    EXPECT_EQ(device_->RequestCount(), 0u);
    EXPECT_EQ(log_->Count("param.ApplyPageTexts 6"), 1);
    Close();
}

TEST_F(MotorWindow, UndefinedSubModelShowsItsBoxOnceAndTheWindowStillWorks) {
    std::vector<std::string> boxes;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
        boxes.push_back(r.text);
        return platform::BoxResult::Ok;
    });
    Open(MotorInfo(1, 4));
    EXPECT_EQ(W()->TableType(), 0);
    ASSERT_TRUE(WaitWrites());
    EXPECT_EQ(boxes, std::vector<std::string>{"未定义型号"});
    EXPECT_EQ(log_->Count("param.ApplyPageTexts 0"), 0);
    EXPECT_EQ(log_->Count("recording.ApplyPageTexts 0"), 0);
    EXPECT_EQ(log_->Count("process.ApplyPageTexts"), 1);
}

TEST_F(MotorWindow, RecordingFeedReadsTelegramsAndItsFailedReadFailsTheCycle) {
    Open();
    ASSERT_TRUE(WaitWrites());
    recording_->SetState(device::RecordingPageHooks::State::kRecording);
    ASSERT_TRUE(WaitUntil([this] { return log_->Count("recording.OnCommCycle") >= 2; }));
    const auto calls = Calls(device_->Requests());
    const std::vector<Call> feed = {{4, 100, 100}, {4, 200, 100}, {4, 300, 106}, {4, 500, 12}};
    EXPECT_NE(std::search(calls.begin(), calls.end(), feed.begin(), feed.end()), calls.end());
    EXPECT_GT(recording_->LastResult(), 0);

    device_->AddExceptionReply(4, 300);
    ASSERT_TRUE(WaitUntil([this] { return log_->Count("recording.OnDeviceDisconnected") >= 1; }));
    EXPECT_EQ(recording_->LastResult(), -1);
    device_->ClearExceptionReplies();
    recording_->SetState(device::RecordingPageHooks::State::kIdle);
    EXPECT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll; }));
}

TEST_F(MotorWindow, NinthDoubleClickRevealsTheAdministratorTab) {
    Open(1);
    ASSERT_TRUE(WaitWrites(1));
    for (int i = 0; i < 9; ++i) W()->OnAdminStaticClicked();
    EXPECT_FALSE(W()->AdminRevealed());
    for (int i = 0; i < 8; ++i) W()->OnAdminStaticDblClk();
    EXPECT_FALSE(W()->AdminRevealed());
    W()->OnAdminStaticDblClk();
    ASSERT_TRUE(W()->AdminRevealed());
    EXPECT_EQ(W()->Tabs()->tabText(4), "管理员设置");
    EXPECT_EQ(W()->Tabs()->currentIndex(), 4);
    EXPECT_EQ(log_->Count("firmware.EnableAdminMode"), 1);
    W()->OnAdminStaticDblClk();
    EXPECT_EQ(W()->Tabs()->count(), 5);
}

TEST_F(MotorWindow, ClosingWhilePollingAnUnansweringDeviceTakesUnderASecond) {
    Open();
    ASSERT_TRUE(WaitWrites());
    device_->SetSilent(true);
    Spin(30ms);
    EXPECT_LT(CloseTimed(), 1000ms);
}

TEST_F(MotorWindow, EachFamilyOpensFromTheRegistryWithItsPages) {
    platform::ScopedMessageBoxScript script([](const platform::BoxRequest&) { return platform::BoxResult::No; });
    const device::WindowClassEntry* entry = device::FindWindowClass(device::WindowFamily::MotorDriver);
    ASSERT_NE(entry, nullptr);
    for (int sub_model = 1; sub_model <= 3; ++sub_model) {
        SCOPED_TRACE(sub_model);
        device_->ClearRequests();
        Start(entry->make(MotorInfo(1, static_cast<std::uint8_t>(sub_model))));
        EXPECT_EQ(W()->TableType(), 3 + sub_model);
        ASSERT_TRUE(WaitWrites(3));
        EXPECT_EQ(W()->Tabs()->count(), 4);
        EXPECT_EQ(W()->Tabs()->tabText(2), "Waveform Recording");
        auto* page = dynamic_cast<TAB_SUB_DIALOG_VOR_MESSAGE*>(W()->ProcessDataPage());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return page->ValueEdit(0)->text() == "5000"; }));
        EXPECT_LT(CloseTimed(), 1000ms);
        Close();
    }
}

TEST(MotorRegistry, TheMotorFamiliesOpenTheMotorDriverWindow) {
    const device::WindowClassEntry* entry = device::FindWindowClass(device::WindowFamily::MotorDriver);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->class_name, "VOR_SERIES_DIALOG");
    EXPECT_EQ(entry->dialog_id, 143);
}

}  // namespace
