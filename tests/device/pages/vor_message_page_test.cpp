// The motor driver's process-data page: decoding, LED ids, texts in both
// languages, and the display worker showing one copy of the link's image.

#include "device/frame/led_images.h"
#include "device/link/modbus_base.h"
#include "device/pages/tab_sub_dialog_vor_message.h"
#include "discovery/connection_info.h"
#include "tests/support/qt_app.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <set>

using namespace device::vor_message;

namespace {

TEST(VorMessageLayout, RegisterPairsAreSignedHighWordFirst) {
    struct Case {
        std::uint16_t high;
        std::uint16_t low;
        std::int32_t value;
    };
    const Case cases[] = {
        {0x0001, 0x0000, 65536},     {0x0000, 0x0001, 1},         {0xFFFF, 0xFFFF, -1},
        {0x8000, 0x0000, INT32_MIN}, {0x7FFF, 0xFFFF, INT32_MAX},
    };
    for (const Case& c : cases) {
        for (int slot : {0, 14, 15, 19}) {
            Registers r{};
            const auto i = static_cast<std::size_t>(slot);
            r[2 * i] = c.high;
            r[2 * i + 1] = c.low;
            EXPECT_EQ(Decode(r)[static_cast<std::size_t>(slot)], c.value) << slot;
        }
    }
}

TEST(VorMessageLayout, LedIdsOfTheFourGrids) {
    const std::tuple<int, int, int> cases[] = {
        {4, 0, 1287},  {4, 31, 1318},  {5, 0, 1398},  {5, 1, 1415},   {5, 11, 1425}, {5, 12, 1452}, {5, 31, 1471},
        {18, 0, 1319}, {18, 31, 1350}, {19, 0, 1351}, {19, 31, 1382}, {0, 0, -1},    {17, 3, -1},   {4, 32, -1},
    };
    for (auto [slot, bit, id] : cases) EXPECT_EQ(LedId(slot, bit), id) << slot << " " << bit;
    // 128 distinct ids, none shared with an edit or a label.
    std::set<int> ids;
    for (int slot : kGridSlots)
        for (int bit = 0; bit < 32; ++bit) ids.insert(LedId(slot, bit));
    EXPECT_EQ(ids.size(), 128u);
    for (const Slot& s : Slots()) {
        EXPECT_EQ(ids.count(s.edit_id), 0u) << s.edit_id;
        EXPECT_EQ(ids.count(s.label_id), 0u) << s.label_id;
    }
}

class VorMessagePage : public ::testing::Test {
protected:
    void SetUp() override { test_support::App(); }
    modbus_base link_;
};

TEST_F(VorMessagePage, ShowsZerosBeforeTheFirstCycleThenOneCopyOfTheImage) {
    TAB_SUB_DIALOG_VOR_MESSAGE page;
    page.show();
    // Before any copy: zeros and grey LEDs.
    ASSERT_TRUE(test_support::WaitFor([&] { return page.ValueEdit(0)->text() == "0"; }));
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(page.ValueEdit(slot)->text(), "0") << slot;
    for (int slot : kGridSlots)
        for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(device::LedOf(page.Led(slot, bit)), device::Led::Grey);

    // Every value -1 from the first cycle on: -1 everywhere, every LED green.
    for (int n = 0; n < 30; ++n) link_.SetRegister(modbus_base::InputEntry(n), 0xFFFF);
    for (int a = 0; a < 10; ++a) link_.SetRegister(modbus_base::HoldingEntry(a), 0xFFFF);
    page.CopyRegisters(link_);
    ASSERT_TRUE(test_support::WaitFor([&] {
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (page.ValueEdit(slot)->text() != "-1") return false;
        return true;
    }));
    for (int slot : kGridSlots)
        for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(device::LedOf(page.Led(slot, bit)), device::Led::Green);

    // Only bit 0 of status word 1, only bit 31 of status word 2 (via its
    // high register), bit 12 of control word 2.
    for (int n = 0; n < 30; ++n) link_.SetRegister(modbus_base::InputEntry(n), 0);
    for (int a = 0; a < 10; ++a) link_.SetRegister(modbus_base::HoldingEntry(a), 0);
    link_.SetRegister(modbus_base::InputEntry(9), 0x0001);
    link_.SetRegister(modbus_base::InputEntry(10), 0x8000);
    link_.SetRegister(modbus_base::HoldingEntry(9), 0x1000);
    page.CopyRegisters(link_);
    ASSERT_TRUE(test_support::WaitFor([&] { return page.ValueEdit(4)->text() == "1"; }));
    EXPECT_EQ(page.ValueEdit(5)->text(), QString::number(INT32_MIN));
    EXPECT_EQ(page.ValueEdit(19)->text(), "4096");
    for (int slot : kGridSlots) {
        for (int bit = 0; bit < 32; ++bit) {
            const bool on = (slot == 4 && bit == 0) || (slot == 5 && bit == 31) || (slot == 19 && bit == 12);
            EXPECT_EQ(device::LedOf(page.Led(slot, bit)), on ? device::Led::Green : device::Led::Grey)
                << slot << " " << bit;
        }
    }
    EXPECT_EQ(page.Led(4, 0)->objectName(), "1287");
    page.OnCancel();
}

TEST_F(VorMessagePage, CopiesWhileTheLinkChangesAreNeverTorn) {
    // Another thread keeps rewriting input and holding registers together;
    // every copy the page takes holds values of one moment.
    TAB_SUB_DIALOG_VOR_MESSAGE page;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (std::uint16_t v = 1; !stop.load(); ++v) {
            std::array<std::uint16_t, modbus_base::HoldingEntry(10)> image{};
            image.fill(v);
            link_.StoreRegisters(0, image);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        page.CopyRegisters(link_);
        const Registers copy = page.Copy();
        for (std::uint16_t r : copy) ASSERT_EQ(r, copy[0]) << i;
    }
    stop = true;
    writer.join();
    page.OnCancel();
}

TEST_F(VorMessagePage, LabelsFollowTheWindowsLanguage) {
    const std::tuple<int, const char*, const char*, const char*> cases[] = {
        {1, "Actual Position (lu)", "Control Word 2", "Input Message"},
        {0, "当前位置(lu)", "控制字2", "输入报文"},
        {3, "当前位置(lu)", "控制字2", "输入报文"},
    };
    for (auto [language, first, last, heading] : cases) {
        ConnectionInfo info;
        info.language_index = LanguageFromIndex(language);
        TAB_SUB_DIALOG_VOR_MESSAGE page;
        page.SetConnectionInfo(&info);
        page.ApplyPageTexts();
        EXPECT_EQ(page.Label(0)->text(), first);
        EXPECT_EQ(page.Label(19)->text(), last);
        EXPECT_EQ(page.findChild<QLabel*>("1426")->text(), heading);
        EXPECT_EQ(page.Label(2)->text(), language == 1 ? "Torque Utilization (%)" : "转矩利用率");
    }
}

}  // namespace
