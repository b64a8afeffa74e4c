#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"
#include "platform/worker.h"
#include "tests/support/qt_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

using test_support::App;

TEST(UiCall, RunsTheStepOnTheUiThreadAndReturnsItsResult) {
    App();
    platform::Worker worker;
    std::atomic<bool> on_ui{false};
    std::atomic<int> result{0};
    std::atomic<bool> finished{false};
    worker.Start([&](platform::StopToken st) {
        auto r = platform::CallOnUiThread<int>(st, [&] {
            on_ui = platform::IsUiThread();
            return 42;
        });
        result = r.value_or(-1);
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 5000));
    worker.Stop();
    EXPECT_TRUE(on_ui);
    EXPECT_EQ(result, 42);
}

TEST(UiCall, StopCancelsTheWaitAtOnceAndTheStepNeverRuns) {
    App();
    platform::Worker worker;
    std::atomic<bool> ran{false};
    std::atomic<int> status{-1};
    std::atomic<bool> waiting{false};
    worker.Start([&](platform::StopToken st) {
        waiting = true;
        status = static_cast<int>(platform::RunOnUiThread(st, [&] { ran = true; }));
    });
    // The user-interface thread does not run its loop here, so the step waits.
    while (!waiting) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    worker.Stop();  // returns only when the worker's wait has ended
    EXPECT_EQ(status, static_cast<int>(platform::UiCallStatus::Cancelled));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(MessageBox, AScriptAnswersBoxesFromWorkersOnTheUiThread) {
    App();
    std::vector<platform::BoxRequest> seen;
    bool answered_on_ui = false;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
        seen.push_back(r);
        answered_on_ui = platform::IsUiThread();
        return platform::BoxResult::No;
    });
    platform::Worker worker;
    std::atomic<int> answer{-1};
    worker.Start([&](platform::StopToken st) {
        answer = static_cast<int>(platform::ShowMessageBoxFromWorker(
            st, {"text", "caption", platform::BoxButtons::YesNo, platform::BoxIcon::Warning, 1}));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, 5000));
    worker.Stop();
    EXPECT_EQ(answer, static_cast<int>(platform::BoxResult::No));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "caption");
    EXPECT_EQ(seen[0].default_button, 1);
    EXPECT_TRUE(answered_on_ui);
}

TEST(MessageBox, EscapeDoesNotAnswerAYesNoQuestion) {
    App();
    bool stayed_open = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        stayed_open = box->isVisible();
        for (auto* button : box->findChildren<QAbstractButton*>())
            if (button->text().contains("Yes")) button->click();
    });
    const auto answer =
        platform::ShowMessageBox({"question", "caption", platform::BoxButtons::YesNo, platform::BoxIcon::Warning, 1});
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(answer, platform::BoxResult::Yes);
}

TEST(MessageBox, EscapeCancelsAnOkCancelBox) {
    App();
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(platform::ShowMessageBox({"text", "caption", platform::BoxButtons::OkCancel, platform::BoxIcon::None, 0}),
              platform::BoxResult::Cancel);
}
