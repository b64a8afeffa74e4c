// The chart's page fields read by a page thread while the chart takes mouse
// input on the user-interface thread: wheel count, one-shot button flags
// and the cross-hair position.

#include "tests/chart/plot/chart_fixture.h"

#include <QApplication>
#include <atomic>
#include <chrono>
#include <thread>

using namespace chart_test;

TEST_F(ChartTest, PageThreadConsumesWheelTurnsAndButtonFlags) {
    auto chart = MakeChart();
    CPlotCrossHairCursor* cursor = chart->CreateCrossHairCursor();
    constexpr int kTurns = 200;
    std::atomic<int> clicks{0}, lastX{0};
    std::atomic<bool> stop{false};
    std::jthread page([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop && std::chrono::steady_clock::now() < deadline) {
            const int count = chart->WheelCount.load();
            if (count != chart->WheelCountSeen.load()) chart->WheelCountSeen.store(count);
            if (chart->LeftButtonUpEvent.exchange(false)) clicks.fetch_add(1);
            lastX.store(cursor->GetScreenX());
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kTurns; ++i) {
        Wheel(*chart, 120);
        Move(*chart, {100 + i % 200, 100});
        if (i % 20 == 0) {
            Press(*chart, Qt::LeftButton, {100, 100});
            Release(*chart, Qt::LeftButton, {100, 100});
            // The next click comes after the page has seen this one.
            const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (chart->LeftButtonUpEvent.load() && std::chrono::steady_clock::now() < wait)
                std::this_thread::yield();
        }
    }
    const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (chart->WheelCountSeen.load() != kTurns && std::chrono::steady_clock::now() < wait) std::this_thread::yield();
    stop = true;
    page.join();
    EXPECT_EQ(chart->WheelCount.load(), kTurns);
    EXPECT_EQ(chart->WheelCountSeen.load(), kTurns);
    EXPECT_EQ(clicks.load(), kTurns / 20);
    EXPECT_GE(lastX.load(), 100);
    EXPECT_LT(lastX.load(), 300);
}
