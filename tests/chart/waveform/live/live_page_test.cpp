// The live-monitor page on loopback: set-up by TableType, the trace list,
// monitoring fills the store and the chart's series with scaled values,
// hidden rows, the wheel's time scales, following, review after stopping,
// redraws only on change, and a prompt close.

#include "chart/waveform/live/tab_sub_dialog_chart.h"
#include "grid/table_list_ctrl_groups.h"
#include "tests/chart/waveform/live/live_peer.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <memory>

using namespace live_test;

namespace {

class LivePageTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::App(); }

    // A shown page of the TableType on loopback, its list filled, monitoring
    // started and the probe answered.
    std::unique_ptr<TAB_SUB_DIALOG_CHART> StartedPage(int tableType, unsigned capacity = 100000) {
        auto page = std::make_unique<TAB_SUB_DIALOG_CHART>(
            nullptr, live::LiveEndpoints{kLoopback, 0, kLoopback, peer.Port()}, capacity);
        page->resize(800, 600);
        page->SetupSeries(tableType);
        page->FillTraceList();
        page->show();
        QApplication::processEvents();
        page->MonitorButton().click();
        EXPECT_EQ(peer.ReceiveProbe(port), "test");
        EXPECT_TRUE(WaitFor([&] { return page->Control().IsReceiving() && page->Receiver().IsReceiving(); }));
        return page;
    }

    // Sends in small batches, so that the socket's buffer never overflows.
    void Send(TAB_SUB_DIALOG_CHART& page, int telegrams, std::int32_t base = 0) {
        for (int k = 0; k < telegrams;) {
            const unsigned before = page.Store().WriteIndex();
            const int batch = std::min(50, telegrams - k);
            for (int j = 0; j < batch; ++j, ++k) ASSERT_TRUE(peer.SendTo(Telegram(base + 20 * k), port));
            ASSERT_TRUE(WaitFor([&] { return page.Store().WriteIndex() == before + 20u * unsigned(batch); }));
        }
    }

    LivePeer peer;
    std::uint16_t port = 0;
};

}  // namespace

TEST_F(LivePageTest, SetUpByTableType) {
    // Small stores: the full one holds seven arrays of 1,201,000 samples.
    const live::LiveEndpoints nowhere{kLoopback, 0, kLoopback, 9};
    auto page = std::make_unique<TAB_SUB_DIALOG_CHART>(nullptr, nowhere, 100);
    EXPECT_EQ(page->TimeScaleCombo().count(), 11);
    EXPECT_EQ(page->TimeScaleCombo().currentText(), QStringLiteral("100ms/格"));
    EXPECT_EQ(page->TimeScaleCombo().itemText(0), QStringLiteral("50us /格"));
    EXPECT_EQ(page->MonitorButton().text(), QStringLiteral("启动监控"));
    page->SetupSeries(4);
    EXPECT_EQ(page->Chart().GetSeriesCount(), 6u);
    EXPECT_EQ(page->Series(5)->GetName(), QStringLiteral("内部速度误差"));
    EXPECT_EQ(page->Series(3)->GetColor(), QColor(128, 0, 128));
    EXPECT_EQ(page->Window(), 20000);
    double min = 0, max = 0;
    page->Chart().GetBottomAxis()->GetMinMax(min, max);
    EXPECT_EQ(max, 20000);
    page->FillTraceList();
    EXPECT_EQ(page->TraceList().GetItemCount(), 6);
    EXPECT_EQ(page->TraceList().GetItemText(4, 3), QStringLiteral("40/格"));

    // The device hooks switch the button and the chart.
    page->OnDeviceDisconnected();
    EXPECT_FALSE(page->MonitorButton().isEnabled());
    EXPECT_FALSE(page->Chart().isEnabled());
    page->OnDeviceConnected();
    EXPECT_TRUE(page->MonitorButton().isEnabled());
    EXPECT_TRUE(page->Chart().isEnabled());
    // Enter moves on from a field to the next control; Escape does nothing.
    page->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* edit = page->findChild<QLineEdit*>(QString::number(TAB_SUB_DIALOG_CHART::IDC_EDIT));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), edit);

    auto two = std::make_unique<TAB_SUB_DIALOG_CHART>(nullptr, nowhere, 100);
    two->SetupSeries(3);
    EXPECT_EQ(two->Chart().GetSeriesCount(), 2u);
    EXPECT_EQ(two->Series(1)->GetName(), QStringLiteral("参数2"));
    auto none = std::make_unique<TAB_SUB_DIALOG_CHART>(nullptr, nowhere, 100);
    none->SetupSeries(5);
    EXPECT_EQ(none->Chart().GetSeriesCount(), 0u);
}

TEST_F(LivePageTest, MonitoringFillsStoreAndChart) {
    auto page = StartedPage(4);
    Send(*page, 5, 40000);
    page->OnTimer1();
    // Row 0 is "40k/格" at offset 0: sample value / 40000.
    CPlotLineSeries* s = page->Series(0);
    ASSERT_EQ(s->GetPointsCount(), 100u);
    EXPECT_EQ(s->GetXPointValue(99), 99);
    EXPECT_DOUBLE_EQ(s->GetYPointValue(0), 1.0);
    // Row 5 is "2k/格" at "-4.5格".
    EXPECT_DOUBLE_EQ(page->Series(5)->GetYPointValue(1), (40000 + 5000 + 1) / 2000.0 - 4.5);
    EXPECT_EQ(page->DrawnIndex(), 100u);

    // No news, no drawing.
    const unsigned long draws = page->DrawCount();
    for (int k = 0; k < 5; ++k) page->OnTimer1();
    EXPECT_EQ(page->DrawCount(), draws);

    // Hiding a row in the list clears its series at the next drawing.
    page->TraceList().SetItemText(1, 1, QStringLiteral("隐藏"));
    page->OnTimer1();  // the list's rows go to the control thread
    ASSERT_TRUE(WaitFor([&] {
        page->OnTimer1();
        return page->Series(1)->GetPointsCount() == 0;
    }));
    EXPECT_EQ(page->Series(0)->GetPointsCount(), 100u);
}

TEST_F(LivePageTest, TheWindowFollowsTheNewestSamples) {
    auto page = StartedPage(4);
    // 10ms/格 after three steps down: a window of 2,000 samples.
    for (int k = 0; k < 3; ++k) {
        page->Chart().WheelCount -= 1;
        ASSERT_TRUE(WaitFor([&] {
            page->OnTimer1();
            return page->TimeScaleIndex() == 9 - k;
        }));
    }
    EXPECT_EQ(page->Window(), 2000);
    EXPECT_EQ(page->TimeScaleCombo().currentText(), QStringLiteral("10ms /格"));
    // The top end stays at 100ms/格.
    page->Chart().WheelCount += 5;
    ASSERT_TRUE(WaitFor([&] {
        page->OnTimer1();
        return page->TimeScaleIndex() == 8;
    }));
    for (int k = 0; k < 2; ++k) {
        page->Chart().WheelCount += 1;
        WaitFor([&] {
            page->OnTimer1();
            return page->Chart().WheelCount == page->Chart().WheelCountSeen;
        });
    }
    EXPECT_EQ(page->TimeScaleIndex(), 10);
    // Two steps down: 20ms/格, a window of 4,000 samples round the X window's centre.
    for (int k = 0; k < 2; ++k) {
        page->Chart().WheelCount -= 1;
        ASSERT_TRUE(WaitFor([&] {
            page->OnTimer1();
            return page->TimeScaleIndex() == 9 - k;
        }));
    }
    double min = 0, max = 0;
    page->Chart().GetBottomAxis()->GetMinMax(min, max);
    EXPECT_EQ(min, 2500 - 2000);
    EXPECT_EQ(max, 2500 + 2000);

    Send(*page, 300);  // 6,000 samples, more than a window of 4,000
    page->OnTimer1();
    EXPECT_EQ(page->Window(), 4000);
    EXPECT_EQ(page->Series(0)->GetPointsCount(), 4000u);
    EXPECT_EQ(page->Series(0)->GetXPointValue(0), 2000);
    page->Chart().GetBottomAxis()->GetMinMax(min, max);
    EXPECT_EQ(min, 2000);
    EXPECT_EQ(max, 6000);

    // A left click stops following: the view stays where the axis is.
    page->Chart().LeftButtonDownEvent = true;
    ASSERT_TRUE(WaitFor([&] { return !page->Control().IsFollowing(); }));
    page->Chart().GetBottomAxis()->SetMinMax(1000, 3000);
    Send(*page, 10);
    page->OnTimer1();
    EXPECT_EQ(page->Series(0)->GetXPointValue(0), 0);
    EXPECT_EQ(page->Series(0)->GetPointsCount(), 3000u);
    page->Chart().GetBottomAxis()->GetMinMax(min, max);
    EXPECT_EQ(max, 3000);
}

TEST_F(LivePageTest, StoppingShowsTheWholeRunAndStartingContinues) {
    auto page = StartedPage(4);
    page->Chart().WheelCount -= 1;  // a window of 10,000 samples
    ASSERT_TRUE(WaitFor([&] {
        page->OnTimer1();
        return page->Window() == 10000;
    }));
    Send(*page, 600);  // 12,000 samples
    page->OnTimer1();
    EXPECT_EQ(page->Series(2)->GetPointsCount(), 10000u);
    page->MonitorButton().click();
    EXPECT_EQ(page->MonitorButton().text(), QStringLiteral("启用监控"));
    EXPECT_EQ(page->Mode(), 2);
    ASSERT_TRUE(WaitFor([&] { return !page->Receiver().IsReceiving(); }));
    page->OnTimer1();
    EXPECT_EQ(page->Series(2)->GetPointsCount(), 12000u);
    const unsigned long draws = page->DrawCount();
    page->OnTimer1();
    EXPECT_EQ(page->DrawCount(), draws);

    page->MonitorButton().click();
    EXPECT_EQ(page->MonitorButton().text(), QStringLiteral("关闭监控"));
    ASSERT_TRUE(WaitFor([&] { return page->Receiver().IsReceiving(); }));
    Send(*page, 1);
    EXPECT_EQ(page->Store().X()[12000], 12000);
}

TEST_F(LivePageTest, ClosingIsPromptWhateverTheDeviceDoes) {
    auto page = StartedPage(4);
    Send(*page, 3);
    const auto t0 = std::chrono::steady_clock::now();
    page->OnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
    EXPECT_FALSE(page->Receiver().IsRunning());
    page.reset();

    // A page that never started monitoring closes as promptly.
    auto idle = std::make_unique<TAB_SUB_DIALOG_CHART>(nullptr, live::LiveEndpoints{kLoopback, 0, kLoopback, 9}, 100);
    const auto t1 = std::chrono::steady_clock::now();
    idle.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(300));
}
