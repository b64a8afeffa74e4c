// The mixed I/O window against the fake module: analog outputs through the
// set-value dialog, the outputs and coils 8 to 15, the device's control
// source, the tabs with the calibration page, and the window with its real
// pages.

#include "device/frame/led_images.h"
#include "device/frame/dialog_set_value.h"
#include "device/frame/edit_ex.h"
#include "device/pages/tab_sub_dialog_aio_calibration.h"
#include "device/windows/mixed/talos_miv_one_dialog.h"
#include "tests/device/frame/hand_back.h"
#include "tests/device/frame/take_over_clicks.h"
#include "tests/device/windows/model_window_fixture.h"
#include "tests/support/visible_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using frame_test::HandBack;
using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;
using namespace window_test;

namespace {

// Answers the next set-value dialog: types `typed` and presses OK, or
// presses Cancel when `typed` is null; or ends it in one of the ways
// other than OK. Records the text the dialog started with.
class DialogAnswer {
public:
    enum class End { Ok, CancelButton, Escape, Close };

    explicit DialogAnswer(const char* typed) : DialogAnswer(typed ? End::Ok : End::CancelButton, typed) {}
    explicit DialogAnswer(End end, const char* typed = nullptr) : end_(end), typed_(typed) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = test_support::VisibleWindow<DIALOG_SET_VALUE>();
            if (!dialog || answered_) return;
            answered_ = true;
            start_text = dialog->ValueEdit()->text().toStdString();
            switch (end_) {
                case End::Ok:
                    dialog->ValueEdit()->selectAll();
                    QTest::keyClicks(dialog->ValueEdit(), QString::fromUtf8(typed_));
                    QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
                    break;
                case End::CancelButton:
                    QTest::mouseClick(dialog->findChild<QPushButton*>("2"), Qt::LeftButton);
                    break;
                case End::Escape:
                    QTest::keyClick(dialog->ValueEdit(), Qt::Key_Escape);
                    break;
                case End::Close:
                    dialog->close();
                    break;
            }
        });
        timer_.start(5);
    }
    bool answered() const { return answered_; }
    std::string start_text;

private:
    End end_;
    const char* typed_;
    QTimer timer_;
    bool answered_ = false;
};

class MixedWindow : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        UseModel(fakes::FakeModel::MixedIo);
    }
    TALOSMIVONE_DIALOG* Open() {
        auto* w = new TALOSMIVONE_DIALOG(Info(), StubPages());
        Start(w);
        return w;
    }
    TALOSMIVONE_DIALOG* M() const { return static_cast<TALOSMIVONE_DIALOG*>(window_.data()); }
    bool WaitCommanding() {
        return WaitPolling() &&
               WaitUntil([this] { return M()->OutputCheck(7)->isEnabled() && M()->AnalogOutputEdit(3)->isEnabled(); });
    }
};

TEST_F(MixedWindow, AnalogOutputSetThroughTheDialogIsLimitedAndWritten) {
    struct Case {
        int channel;
        const char* typed;  // null: Cancel
        int shown;
    };
    const std::vector<Case> cases = {
        {0, "40000", 32767}, {1, "-5", 0}, {2, "1234", 1234}, {3, "0", 0}, {2, nullptr, 1234}, {0, "32767", 32767},
    };
    Open();
    ASSERT_TRUE(WaitCommanding());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + (c.typed ? std::string(" typed ") + c.typed : " cancelled"));
        const std::string before = M()->AnalogOutputEdit(c.channel)->text().toStdString();
        DialogAnswer answer(c.typed);
        QTest::mouseClick(M()->SetButton(c.channel), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return answer.answered(); }));
        EXPECT_EQ(answer.start_text, before);
        EXPECT_EQ(M()->AnalogOutputEdit(c.channel)->text().toStdString(), std::to_string(c.shown));
        EXPECT_TRUE(WaitUntil([&] { return device_->HoldingRegister(c.channel) == c.shown; }));
        Spin(120ms);
        // The value stays: written every cycle, shown as the device holds it.
        EXPECT_EQ(device_->HoldingRegister(c.channel), c.shown);
        EXPECT_EQ(M()->AnalogOutputEdit(c.channel)->text().toStdString(), std::to_string(c.shown));
    }
    // No write ever carried a value outside 0..32767 for a set channel.
    for (const auto& w : Writes(device_->Requests(), 16, 0)) {
        ASSERT_EQ(w.size(), 4u);
        EXPECT_LE(w[0], 32767);
    }
}

TEST_F(MixedWindow, EndingTheSetValueDialogOtherThanWithOkWritesNothing) {
    // Above the range the dialog limits a typed value to.
    device_->SetHoldingRegister(3, 40000);
    Open();
    ASSERT_TRUE(WaitCommanding());
    ASSERT_TRUE(WaitUntil([this] { return M()->AnalogOutputEdit(3)->text() == "40000"; }));
    using End = DialogAnswer::End;
    const std::vector<std::pair<End, const char*>> ends = {
        {End::CancelButton, "取消"}, {End::Escape, "Escape"}, {End::Close, "closed"}};
    for (const auto& [end, name] : ends) {
        SCOPED_TRACE(name);
        DialogAnswer answer(end);
        QTest::mouseClick(M()->SetButton(3), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return answer.answered(); }));
        EXPECT_EQ(answer.start_text, "40000");
        EXPECT_EQ(M()->AnalogOutputEdit(3)->text().toStdString(), "40000");
        // A few more cycles write the analog outputs back.
        const size_t writes = Writes(device_->Requests(), 16, 0).size();
        ASSERT_TRUE(WaitUntil([&] { return Writes(device_->Requests(), 16, 0).size() >= writes + 3; }, 30s));
        EXPECT_EQ(device_->HoldingRegister(3), 40000);
        EXPECT_EQ(M()->AnalogOutputEdit(3)->text().toStdString(), "40000");
    }
    for (const auto& w : Writes(device_->Requests(), 16, 0)) {
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(w[3], 40000);
    }
}

// The device switches digital and analog outputs and hands control back
// between two requests of one poll cycle. Whichever request that follows,
// the window writes no output until it has read them in a cycle that found
// the word 0, then takes the device's states and values over.
TEST_F(MixedWindow, OutputsSetByTheDeviceAreKeptWhenItHandsControlBackInOneStep) {
    struct Point {
        const char* after;
        HandBack::After request;
    };
    const std::vector<Point> points = {{"the status read", {4, 500}},
                                       {"the coil read", {1, 0}},
                                       {"the input read", {2, 0}},
                                       {"the analog input read", {4, 0}},
                                       {"the analog output read", {3, 0}}};
    Open();
    ASSERT_TRUE(WaitCommanding());
    for (size_t n = 0; n < points.size(); ++n) {
        SCOPED_TRACE(std::string("handed back after ") + points[n].after);
        device_->SetInputRegister(505, 1);
        ASSERT_TRUE(WaitUntil(
            [this] { return !M()->OutputCheck(0)->isEnabled() && !M()->AnalogOutputEdit(0)->isEnabled(); }, 30s));
        std::vector<std::uint16_t> coils;
        for (int k = 0; k < 16; ++k) coils.push_back(device_->Coil(k) ? 1 : 0);
        for (size_t k = n % 2; k < 8; k += 2) coils[k] ^= 1;
        std::vector<std::uint16_t> analog;
        for (int k = 0; k < 4; ++k) analog.push_back(static_cast<std::uint16_t>(1111 * (k + 2) + n));
        HandBack hand_back(*device_, points[n].request, [coils, analog](fakes::FakeModbusDevice& d) {
            for (int k = 0; k < 8; ++k) d.SetCoil(k, coils[static_cast<size_t>(k)] != 0);
            for (int k = 0; k < 4; ++k) d.SetHoldingRegister(k, analog[static_cast<size_t>(k)]);
        });
        ASSERT_TRUE(WaitUntil(
            [&] { return hand_back.WritesAfter(15).size() >= 3 && hand_back.WritesAfter(16).size() >= 3; }, 30s));
        for (const auto& w : hand_back.WritesAfter(15)) EXPECT_EQ(w.values, coils);
        for (const auto& w : hand_back.WritesAfter(16)) EXPECT_EQ(w.values, analog);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(device_->Coil(k), coils[static_cast<size_t>(k)] != 0) << k;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(device_->HoldingRegister(k), analog[static_cast<size_t>(k)]) << k;
        // The controls show the device's states and values and command again.
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (int k = 0; k < 8; ++k) {
                    const QCheckBox* check = M()->OutputCheck(k);
                    if (!check->isEnabled() || check->isChecked() != (coils[static_cast<size_t>(k)] != 0)) return false;
                }
                for (int k = 0; k < 4; ++k) {
                    const QLineEdit* edit = M()->AnalogOutputEdit(k);
                    if (!edit->isEnabled() || edit->text() != QString::number(analog[static_cast<size_t>(k)]))
                        return false;
                }
                return true;
            },
            30s));
    }
    // A value set after the hand-back is written.
    DialogAnswer answer("777");
    QTest::mouseClick(M()->SetButton(0), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return answer.answered(); }));
    EXPECT_TRUE(WaitUntil([this] { return device_->HoldingRegister(0) == 777; }, 30s));
}

// A click on an output at every point of the three cycles around the
// take-over: the one that reads the word not 0 (status, coil, input and
// analog reads, requests 0 to 4), the one that takes the outputs over (5 to
// 9) and the first that writes again (10 to 16).
TEST_F(MixedWindow, AClickAroundTheTakeOverIsWrittenOrUndone) {
    Open();
    ASSERT_TRUE(WaitCommanding());
    frame_test::ClickAroundTheTakeOver(
        *device_, *M(), [this] { return M()->OutputCheck(2); }, 2, 16);
}

TEST_F(MixedWindow, OutputsFollowTheCheckBoxesAndCoilsEightToFifteenGoBackAsRead) {
    Open();
    ASSERT_TRUE(WaitCommanding());
    const bool was3 = device_->Coil(3);
    QTest::mouseClick(M()->OutputCheck(3), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return device_->Coil(3) == !was3; }));
    EXPECT_TRUE(WaitUntil(
        [&] { return device::LedOf(M()->OutputLed(3)) == (!was3 ? device::Led::Green : device::Led::Grey); }));
    // Coils 8 to 15 go back as read.
    Spin(100ms);
    for (const auto& w : Writes(device_->Requests(), 15, 0)) {
        ASSERT_EQ(w.size(), 16u);
        for (int k = 8; k < 16; ++k) EXPECT_EQ(w[static_cast<size_t>(k)], device_->Coil(k) ? 1 : 0) << k;
    }
    EXPECT_TRUE(device_->Coil(12));
    EXPECT_TRUE(device_->Coil(15));
    // The power-on count is one 32-bit number, high half first.
    device_->SetInputRegister(501, 1);
    device_->SetInputRegister(502, 2);
    EXPECT_TRUE(WaitUntil([this] { return M()->findChild<QLabel*>("1231")->text() == "65538"; }));
}

TEST_F(MixedWindow, WhileTheDeviceRefusesCommandsTheControlsMirrorIt) {
    Open();
    ASSERT_TRUE(WaitCommanding());
    device_->SetInputRegister(505, 0xFFFF);  // -1 as a signed word
    ASSERT_TRUE(
        WaitUntil([this] { return !M()->OutputCheck(0)->isEnabled() && !M()->AnalogOutputEdit(0)->isEnabled(); }));
    Spin(60ms);
    device_->ClearRequests();
    // Another master sets an output and an analog value.
    const bool was5 = device_->Coil(5);
    device_->SetCoil(5, !was5);
    device_->SetHoldingRegister(1, 4321);
    EXPECT_TRUE(WaitUntil(
        [&] { return M()->OutputCheck(5)->isChecked() == !was5 && M()->AnalogOutputEdit(1)->text() == "4321"; }));
    // The set button still opens the dialog; the device's value comes back.
    DialogAnswer answer("100");
    QTest::mouseClick(M()->SetButton(1), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return answer.answered(); }));
    EXPECT_TRUE(WaitUntil([this] { return M()->AnalogOutputEdit(1)->text() == "4321"; }));
    Spin(60ms);
    EXPECT_EQ(WriteCount(), 0u);

    // Allowed again: the device's state is written, not the value typed meanwhile.
    device_->SetInputRegister(505, 0);
    ASSERT_TRUE(WaitCommanding());
    Spin(120ms);
    EXPECT_EQ(device_->HoldingRegister(1), 4321);
    EXPECT_EQ(device_->Coil(5), !was5);
    for (const auto& w : Writes(device_->Requests(), 16, 0)) EXPECT_EQ(w[1], 4321);
}

TEST_F(MixedWindow, TabsCalibrationPageAndAdministratorTab) {
    Open();
    ASSERT_TRUE(WaitPolling());
    QTabWidget* tabs = M()->Tabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "参数表");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "固件升级");

    // The calibration page sits on the tab control without a tab.
    TAB_SUB_DIALOG_AIO_CALIBRATION* page = M()->CalibrationPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), tabs);
    EXPECT_EQ(tabs->indexOf(page), -1);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(page->GetConnectionInfo(), &M()->Info());
    EXPECT_EQ(page->Tables().first_points.back(), 21400);
    EXPECT_EQ(page->Tables().third_points.back(), 4095);
    EXPECT_EQ(page->Tables().count, 500);
    EXPECT_EQ(page->findChild<QLabel*>("1125")->text().toStdString(), "未连接");
    // Its buttons raise requests that stay raised and send nothing.
    const auto writes = WriteCount();
    page->findChild<QPushButton*>("1396")->click();
    page->findChild<QPushButton*>("1396")->click();
    page->OnButton(1401);
    page->OnButton(1402);  // no such button
    EXPECT_EQ(page->Request(2), 1);
    EXPECT_EQ(page->Request(7), 1);
    EXPECT_EQ(page->Request(0), 0);
    Spin(60ms);
    EXPECT_GT(WriteCount(), writes);
    for (const auto& r : device_->Requests())
        if (IsWrite(r)) {
            EXPECT_TRUE((r.function == 15 || r.function == 16) && r.address == 0) << r.function;
        }

    for (int i = 0; i < 9; ++i) M()->OnAdminStaticClicked();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2).toStdString(), "管理员设置");
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(log_->Count("firmware.EnableAdminMode"), 0);
    M()->OnAdminStaticClicked();
    EXPECT_EQ(tabs->count(), 3);
}

TEST_F(MixedWindow, WithItsRealPages) {
    UseRealPageParameters(2);
    auto* w = new TALOSMIVONE_DIALOG(Info());
    Start(w);
    ASSERT_TRUE(WaitCommanding());
    EXPECT_EQ(w->AnalogInputEdit(1)->text().toStdString(), "40000");
    EXPECT_EQ(w->AnalogOutputEdit(3)->text().toStdString(), "50000");
    EXPECT_TRUE(w->ParamPage()->TableFilled());
    EXPECT_EQ(boxes_->load(), 0);
    EXPECT_LT(CloseTimed(), 1000ms);
    EXPECT_FALSE(w->SessionRunning());
}

}  // namespace
