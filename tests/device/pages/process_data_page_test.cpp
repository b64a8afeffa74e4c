// The encoder's process-data page: values and lamps from a fixed register
// image, one snapshot per display, and a prompt stop of its worker.

#include "device/frame/led_images.h"
#include "device/link/modbus_base.h"
#include "device/pages/pelik_message_values.h"
#include "device/pages/tab_sub_dialog_pelik_message.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace pm = device::pelik_message;
using namespace std::chrono_literals;

namespace {

TEST(PelikMessageValues, ValuesFromRegisters) {
    struct Case {
        const char* what;
        pm::Registers registers;
        std::array<std::int32_t, pm::kValueCount> values;
    };
    pm::Registers mixed;
    mixed.input = {0x0000, 0x3039, 0xFFFE, 0xF6CE, 0x0001, 0x0000, 0x7FFF,
                   0xFFFF, 0xFFFF, 0xFFFF, 0x8000, 0x0001, 0x0003, 0x1234};
    mixed.holding = {0x0000, 0x0005};
    pm::Registers zero;
    const std::vector<Case> cases = {
        {"mixed", mixed, {12345, -67890, 65536, INT32_MAX, -1, -2147483647, 5}},
        {"zero", zero, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(pm::Values(c.registers), c.values) << c.what;
    EXPECT_EQ(pm::StatusLampId(0), 1406);
    EXPECT_EQ(pm::StatusLampId(1), 1408);
    EXPECT_EQ(pm::StatusLampId(31), 1438);
    EXPECT_EQ(pm::ControlLampId(0), 1439);
    EXPECT_EQ(pm::ControlLampId(31), 1470);
}

TEST(ProcessDataPage, ShowsValuesAndLampsFromTheImage) {
    test_support::App();
    TAB_SUB_DIALOG_PELIK_MESSAGE page;
    // Before the first copy every edit shows 0 and every lamp is off.
    ASSERT_TRUE(
        test_support::WaitFor([&] { return page.ValueEdit(0)->text() == "0" && page.ValueEdit(6)->text() == "0"; }));
    for (int b = 0; b < 32; ++b) EXPECT_EQ(device::LedOf(page.StatusLamp(b)), device::Led::Grey);

    modbus_base link;
    link.SetRegister32(modbus_base::InputEntry(0), 12345);
    link.SetRegister32(modbus_base::InputEntry(2), -67890);
    link.SetRegister(modbus_base::InputEntry(10), 0x8000);
    link.SetRegister(modbus_base::InputEntry(11), 0x0001);
    link.SetRegister(modbus_base::InputEntry(12), 0x0002);  // copied, not shown
    link.SetRegister32(modbus_base::HoldingEntry(0), 0x00010004);
    link.SetRegister(modbus_base::InputEntry(14), 0x7777);  // beyond the page's copy
    page.CopyRegisters(link);

    const pm::Registers copy = page.Snapshot();
    EXPECT_EQ(copy.input[12], 0x0002);
    EXPECT_EQ(copy.holding[0], 1);
    EXPECT_EQ(copy.holding[1], 4);

    ASSERT_TRUE(test_support::WaitFor([&] { return page.ValueEdit(5)->text() == "-2147483647"; }));
    EXPECT_EQ(page.ValueEdit(0)->text().toStdString(), "12345");
    EXPECT_EQ(page.ValueEdit(1)->text().toStdString(), "-67890");
    EXPECT_EQ(page.ValueEdit(2)->text().toStdString(), "0");
    EXPECT_EQ(page.ValueEdit(6)->text().toStdString(), "65540");
    for (int b = 0; b < 32; ++b) {
        EXPECT_EQ(device::LedOf(page.StatusLamp(b)), b == 0 || b == 31 ? device::Led::Green : device::Led::Grey) << b;
        EXPECT_EQ(device::LedOf(page.ControlLamp(b)), b == 2 || b == 16 ? device::Led::Green : device::Led::Grey) << b;
    }
    EXPECT_EQ(page.findChild<QLabel*>("1406"), page.StatusLamp(0));
    EXPECT_EQ(page.findChild<QLabel*>("1470"), page.ControlLamp(31));
    EXPECT_EQ(page.findChild<QLineEdit*>("1471"), page.ValueEdit(6));

    // An unchanged value is not written again: a text put there by hand stays.
    page.ValueEdit(0)->setText(QStringLiteral("marker"));
    link.SetRegister(modbus_base::InputEntry(3), 0x0010);
    page.CopyRegisters(link);
    ASSERT_TRUE(test_support::WaitFor([&] { return page.ValueEdit(1)->text() != "-67890"; }));
    EXPECT_EQ(page.ValueEdit(0)->text().toStdString(), "marker");

    const auto t0 = std::chrono::steady_clock::now();
    page.OnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    EXPECT_FALSE(page.WorkerRunning());
}

TEST(ProcessDataPage, EveryShownValueComesFromOneCopy) {
    test_support::App();
    TAB_SUB_DIALOG_PELIK_MESSAGE page;
    modbus_base link;
    // A writer copies images whose two halves always carry the same
    // number; a value made of two copies would have differing halves.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::uint16_t n = 1; !done.load(); n = static_cast<std::uint16_t>(n % 30000 + 1)) {
            for (int a = 0; a < 14; ++a) link.SetRegister(modbus_base::InputEntry(a), n);
            link.SetRegister(modbus_base::HoldingEntry(0), n);
            link.SetRegister(modbus_base::HoldingEntry(1), n);
            page.CopyRegisters(link);
        }
    });
    int checked = 0;
    bool whole = true;
    const auto end = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int k = 0; k < pm::kValueCount; ++k) {
            const auto v = static_cast<std::uint32_t>(page.ValueEdit(k)->text().toInt());
            if (v == 0) continue;
            ++checked;
            whole = whole && (v >> 16) == (v & 0xFFFFu);
        }
        std::this_thread::sleep_for(2ms);
    }
    done = true;
    writer.join();
    page.OnCancel();
    EXPECT_TRUE(whole);
    EXPECT_GT(checked, 0);
}

}  // namespace
