// The encoder window against the fake encoder: held command buttons, status
// LEDs and the calibration text, the parameter read after an origin change,
// telegrams for the recording page, and the window with its real pages.

#include "device/frame/led_images.h"
#include "device/pages/tab_sub_dialog_pelik_message.h"
#include "device/windows/encoder/pelikrun_dialog.h"
#include "tests/device/windows/model_window_fixture.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;
using namespace window_test;

namespace {

class EncoderWindow : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        UseModel(fakes::FakeModel::Encoder);
    }
    PELIKRUN_DIALOG* Open() {
        auto* w = new PELIKRUN_DIALOG(Info(), StubPages(true, true));
        Start(w);
        return w;
    }
    PELIKRUN_DIALOG* E() const { return static_cast<PELIKRUN_DIALOG*>(window_.data()); }
    // The command word the device holds in 0:1.
    std::uint32_t DeviceCommand() const {
        return static_cast<std::uint32_t>(device_->HoldingRegister(0)) << 16 | device_->HoldingRegister(1);
    }
    QLabel* Led(int id) const { return E()->findChild<QLabel*>(QString::number(id)); }
};

TEST_F(EncoderWindow, HeldButtonSendsItsBitOnlyWhileHeld) {
    struct Case {
        int slot;
        const char* ends_by;
        std::function<void(PELIKRUN_DIALOG&)> end;
    };
    const std::vector<Case> cases = {
        {0, "release", [](PELIKRUN_DIALOG& w) { QTest::mouseRelease(w.CommandButton(0), Qt::LeftButton); }},
        {1, "deactivation",
         [](PELIKRUN_DIALOG& w) {
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(&w, &deactivate);
         }},
        {2, "hiding", [](PELIKRUN_DIALOG& w) { w.hide(); }},
        {1, "disabled controls (link lost)", [](PELIKRUN_DIALOG&) {}},
    };
    Open();
    ASSERT_TRUE(WaitPolling());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends_by);
        if (!E()->isVisible()) E()->show();
        ASSERT_TRUE(WaitUntil([this] { return E()->CommandButton(0)->isEnabled(); }));
        ASSERT_TRUE(WaitUntil([this] { return DeviceCommand() == 0; }));
        QTest::mousePress(E()->CommandButton(c.slot), Qt::LeftButton);
        EXPECT_EQ(E()->Held(c.slot), 1);
        ASSERT_TRUE(WaitUntil([&] { return DeviceCommand() == 1u << c.slot; }));
        // Still held a while later: the bit stays.
        Spin(40ms);
        EXPECT_EQ(DeviceCommand(), 1u << c.slot);

        if (std::string(c.ends_by).starts_with("disabled")) {
            device_->DropConnections();
        } else {
            c.end(*E());
        }
        EXPECT_TRUE(WaitUntil([this] { return E()->Held(0) + E()->Held(1) + E()->Held(2) + E()->Held(3) == 0; }));
        EXPECT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll && DeviceCommand() == 0; }));
        EXPECT_EQ(E()->LastCommandSent(), 0u);
        // The mouse comes up at last; nothing changes.
        QTest::mouseRelease(E()->CommandButton(c.slot), Qt::LeftButton);
    }
}

TEST_F(EncoderWindow, AnotherMastersCommandBitsAreNotWrittenBack) {
    // The device holds bits 16 and 1, 2 of the command word at connecting.
    ASSERT_EQ(DeviceCommand(), 0x00010006u);
    Open();
    ASSERT_TRUE(WaitPolling());
    Spin(50ms);
    const auto writes = Writes(device_->Requests(), 16, 0);
    ASSERT_FALSE(writes.empty());
    for (const auto& w : writes) {
        ASSERT_EQ(w.size(), 10u);
        EXPECT_EQ(w[0], 0);
        EXPECT_EQ(w[1], 0);
    }
    EXPECT_EQ(DeviceCommand(), 0u);
}

TEST_F(EncoderWindow, StatusLedsAndCalibrationText) {
    Open();
    ASSERT_TRUE(WaitPolling());
    // The fake's status word 0x88C000FD: bits 0, 2, 3-6, 7, 22, 23, 27, 31.
    struct LedCase {
        int id;
        device::Led led;
    };
    const std::vector<LedCase> leds = {
        {1230, device::Led::Green}, {1232, device::Led::Grey},  {1233, device::Led::Green}, {1234, device::Led::Green},
        {1235, device::Led::Grey},  {1249, device::Led::Green}, {1250, device::Led::Green}, {1254, device::Led::Amber},
        {1255, device::Led::Grey},  {1258, device::Led::Amber},
    };
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& l : leds)
            if (device::LedOf(Led(l.id)) != l.led) return false;
        return true;
    }));
    EXPECT_EQ(E()->CalibrationEdit()->text().toStdString(), "自动校准成功");

    struct CalibrationCase {
        std::uint16_t state;
        std::uint16_t low;
        const char* text;
    };
    for (const CalibrationCase& c : std::vector<CalibrationCase>{{0, 0, "没有运行校准"},
                                                                 {1, 7, "自动校准中"},
                                                                 {2, 0xFFFF, "自动校准失败"},
                                                                 {4, 0, "4"},
                                                                 {0xFFFF, 3, "65535"},
                                                                 {3, 0, "自动校准成功"}}) {
        device_->SetInputRegister(13, c.low);
        device_->SetInputRegister(12, c.state);
        EXPECT_TRUE(WaitUntil([&] { return E()->CalibrationEdit()->text().toStdString() == c.text; }))
            << c.state << " shows " << E()->CalibrationEdit()->text().toStdString();
    }

    // Bits that go off turn their LEDs grey; alarm bits come on amber.
    device_->SetInputRegister(11, 0x0000);
    device_->SetInputRegister(10, 0x7000);
    EXPECT_TRUE(WaitUntil([this] {
        return device::LedOf(Led(1230)) == device::Led::Grey && device::LedOf(Led(1254)) == device::Led::Grey &&
               device::LedOf(Led(1255)) == device::Led::Amber && device::LedOf(Led(1257)) == device::Led::Amber &&
               device::LedOf(Led(1258)) == device::Led::Grey;
    }));
}

TEST_F(EncoderWindow, NewSingleTurnOriginOffsetReadsTheParametersAgainOnce) {
    Open();
    ASSERT_TRUE(WaitPolling());
    Spin(60ms);
    EXPECT_EQ(log_->Count("param.Serve 4"), 0);
    // The multi-turn offset alone asks for nothing.
    device_->SetInputRegister(8, 0);
    device_->SetInputRegister(9, 77);
    ASSERT_TRUE(WaitUntil([this] { return E()->ValueEdit(device::encoder::Value::MultiTurnOffset)->text() == "77"; }));
    Spin(30ms);
    EXPECT_EQ(log_->Count("param.Serve 4"), 0);

    device_->SetInputRegister(7, 4242);
    EXPECT_TRUE(WaitUntil([this] { return log_->Count("param.Serve 4") == 1; }));
    Spin(60ms);
    EXPECT_EQ(log_->Count("param.Serve 4"), 1);
    EXPECT_EQ(E()->ValueEdit(device::encoder::Value::SingleTurnOffset)->text().toStdString(),
              std::to_string(70000 - 70000 % 65536 + 4242));
}

TEST_F(EncoderWindow, TelegramsReachTheRecordingPage) {
    device_->EnableTelegrams(5000);
    Open();
    ASSERT_TRUE(WaitPolling());
    recording_->SetState(device::RecordingPageHooks::State::kRecording, true);
    ASSERT_TRUE(WaitUntil([this] { return log_->Count("recording.OnCommCycle") == 1; }));
    EXPECT_GE(recording_->LastIndex(), 5000u);
    EXPECT_NE(recording_->LastResult(), -1);
    // Timer 1 asks the page for its cursor read-out on every tick.
    EXPECT_TRUE(WaitUntil([this] { return recording_->CursorReadouts() > 2; }));
    EXPECT_EQ(W()->Timer2Interval(), 25);
}

TEST_F(EncoderWindow, WithItsRealPages) {
    UseRealPageParameters(3);
    auto* w = new PELIKRUN_DIALOG(Info());
    Start(w);
    ASSERT_TRUE(WaitPolling());
    QTabWidget* tabs = w->Tabs();
    ASSERT_EQ(tabs->count(), 4);
    const std::vector<std::string> titles = {"参数表", "报文信息", "波形录制", "固件升级"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), titles[static_cast<size_t>(i)]);

    auto* page = dynamic_cast<TAB_SUB_DIALOG_PELIK_MESSAGE*>(w->ProcessDataPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(WaitUntil([&] {
        return page->ValueEdit(0)->text() == "12345" && page->ValueEdit(1)->text() == "-67890" &&
               page->ValueEdit(5)->text() == QString::number(static_cast<std::int32_t>(0x88C000FDu)) &&
               page->ValueEdit(6)->text() == "0";
    }));
    EXPECT_EQ(device::LedOf(page->StatusLamp(31)), device::Led::Green);
    EXPECT_EQ(device::LedOf(page->StatusLamp(1)), device::Led::Grey);

    // A held button shows in the page's control word.
    ASSERT_TRUE(WaitUntil([w] { return w->CommandButton(2)->isEnabled(); }));
    QTest::mousePress(w->CommandButton(2), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return page->ValueEdit(6)->text() == "4"; }));
    EXPECT_EQ(device::LedOf(page->ControlLamp(2)), device::Led::Green);
    QTest::mouseRelease(w->CommandButton(2), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return page->ValueEdit(6)->text() == "0"; }));

    EXPECT_EQ(boxes_->load(), 0);
    EXPECT_LT(CloseTimed(), 1000ms);
    EXPECT_FALSE(w->SessionRunning());
}

}  // namespace
