// What the 16/16 window's refresh timer costs on screen: LEDs and numbers
// that did not change are not touched; a changed LED repaints itself alone
// (not the group behind it) and a changed number lays nothing out again.

#include "device/frame/led_images.h"
#include "device/windows/io16/talos_gra_one_dialog.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/device/windows/io16/io16_fixture.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using frame_test::FrameFixture;
using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

TEST(LedImages, AnLedIsSetOnlyWhenItsImageChanges) {
    test_support::App();
    QLabel led;
    EXPECT_EQ(device::LedOf(&led), device::Led::Grey);  // nothing set yet
    EXPECT_TRUE(device::SetLed(&led, device::Led::Grey));
    EXPECT_FALSE(device::SetLed(&led, device::Led::Grey));
    for (device::Led colour : {device::Led::Green, device::Led::Red, device::Led::Amber, device::Led::Cyan}) {
        EXPECT_TRUE(device::SetLed(&led, colour));
        EXPECT_FALSE(device::SetLed(&led, colour));
        EXPECT_EQ(device::LedOf(&led), colour);
    }
    // An image that is not one of the LEDs reads as grey and is replaced.
    QPixmap other(16, 16);
    other.fill(Qt::blue);
    led.setPixmap(other);
    EXPECT_EQ(device::LedOf(&led), device::Led::Grey);
    EXPECT_TRUE(device::SetLed(&led, device::Led::Grey));
}

// Counts paint events per widget and layout requests in one window.
class EventCounter : public QObject {
public:
    explicit EventCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    int Paints(const QObject* widget) const {
        const auto it = paints_.find(widget);
        return it == paints_.end() ? 0 : it->second;
    }
    int LayoutRequests() const { return layout_requests_; }
    void Clear() {
        paints_.clear();
        layout_requests_ = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && window_ && (widget == window_ || window_->isAncestorOf(widget))) {
            if (event->type() == QEvent::Paint) ++paints_[watched];
            if (event->type() == QEvent::LayoutRequest) ++layout_requests_;
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::map<const QObject*, int> paints_;
    int layout_requests_ = 0;
};

class Io16Refresh : public io16_test::Io16Fixture {
protected:
    // Every LED and number shows the device.
    bool Settled() {
        for (int k = 0; k < 16; ++k) {
            const auto in = device_->DiscreteInput(k) ? device::Led::Green : device::Led::Grey;
            const auto out = device_->Coil(k) ? device::Led::Green : device::Led::Grey;
            if (device::LedOf(W()->InputLed(k)) != in || device::LedOf(W()->OutputLed(k)) != out) return false;
        }
        return W()->Temperature().ShownValue() == device_->InputRegister(500);
    }
    int LedPaints(const EventCounter& counter, int except_input) {
        int paints = 0;
        for (int k = 0; k < 16; ++k) {
            if (k != except_input) paints += counter.Paints(W()->InputLed(k));
            paints += counter.Paints(W()->OutputLed(k));
        }
        return paints;
    }
};

TEST_F(Io16Refresh, UnchangedValuesCauseNoRepaintAndAChangedLedRepaintsItselfAlone) {
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll && Settled(); }));
    Spin(50ms);
    QLabel* temperature = W()->findChild<QLabel*>("1229");
    QLabel* power_on = W()->findChild<QLabel*>("1231");
    auto* leds = W()->findChild<QGroupBox*>();
    ASSERT_NE(leds, nullptr);
    ASSERT_EQ(leds->title().toStdString(), "输入输出状态灯");

    // Values standing still: some twenty ticks touch nothing on the screen.
    EventCounter counter(W());
    Spin(200ms);
    EXPECT_EQ(LedPaints(counter, -1), 0);
    EXPECT_EQ(counter.Paints(temperature), 0);
    EXPECT_EQ(counter.Paints(power_on), 0);
    EXPECT_EQ(counter.Paints(leds), 0);
    EXPECT_EQ(counter.LayoutRequests(), 0);

    // One input changes: its LED repaints, the group behind it and the
    // other LEDs do not.
    counter.Clear();
    device_->SetDiscreteInput(4, !device_->DiscreteInput(4));
    ASSERT_TRUE(WaitUntil([&] { return counter.Paints(W()->InputLed(4)) > 0; }));
    Spin(50ms);
    EXPECT_EQ(LedPaints(counter, 4), 0);
    EXPECT_EQ(counter.Paints(leds), 0);
    EXPECT_EQ(counter.LayoutRequests(), 0);

    // New numbers, each longer than the one before: the statics repaint, the
    // window is not laid out again.
    counter.Clear();
    device_->SetInputRegister(500, 7);
    ASSERT_TRUE(WaitUntil([&] { return temperature->text() == QStringLiteral("7"); }));
    device_->SetInputRegister(501, 0x7FFF);
    device_->SetInputRegister(502, 0xFFFF);
    ASSERT_TRUE(WaitUntil([&] { return power_on->text() == QStringLiteral("2147483647"); }));
    device_->SetInputRegister(500, 65535);
    ASSERT_TRUE(WaitUntil([&] { return temperature->text() == QStringLiteral("65535"); }));
    Spin(50ms);
    EXPECT_GT(counter.Paints(temperature), 0);
    EXPECT_EQ(counter.LayoutRequests(), 0);
    EXPECT_EQ(LedPaints(counter, -1), 0);
    // The widest number fits its static.
    EXPECT_GE(power_on->width(), power_on->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648")));
}

}  // namespace
