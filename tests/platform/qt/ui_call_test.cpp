#include "platform/qt/message_box.h"
#include "platform/qt/window_modality.h"
#include "platform/qt/ui_call.h"
#include "platform/worker.h"
#include "tests/support/qt_app.h"
#include "tests/support/visible_window.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

TEST(MessageBox, EscapeAnswersAnOkCancelBoxButNotAYesNoQuestion) {
    App();
    QWidget owner;
    owner.show();
    struct Case {
        platform::BoxButtons buttons;
        bool stays_open;
        platform::BoxResult after_escape;  // Yes: the test then clicks Yes
    };
    for (const Case& c : {Case{platform::BoxButtons::YesNo, true, platform::BoxResult::Yes},
                          Case{platform::BoxButtons::OkCancel, false, platform::BoxResult::Cancel}}) {
        std::optional<platform::BoxResult> answer;
        platform::OpenMessageBox({"text", "caption", c.buttons, platform::BoxIcon::Warning, 1}, &owner,
                                 [&](platform::BoxResult r) { answer = r; });
        // The call returned at once; the box is open.
        EXPECT_FALSE(answer);
        QWidget* box = test_support::VisibleWindow<QMessageBox>();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(box->isVisible(), c.stays_open);
        if (c.stays_open) {
            EXPECT_FALSE(answer);
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        }
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.after_escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return test_support::VisibleWindow<QMessageBox>() == nullptr; }, 5000));
    }
}

// --- boxes that belong to a window ---

namespace {

// The visible box with `text`, or null.
QMessageBox* VisibleBox(const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible() && box->text() == text) return box;
    }
    return nullptr;
}

// A worker that asks one question of its owner's window.
struct Asker {
    platform::Worker worker;
    std::atomic<int> answer{-1};
    void Ask(QWidget* owner, const char* text, platform::BoxButtons buttons = platform::BoxButtons::YesNo) {
        worker.Start([this, owner, text, buttons](platform::StopToken st) {
            answer = static_cast<int>(platform::ShowMessageBoxFromWorker(
                st, {text, "caption", buttons, platform::BoxIcon::Warning, 1}, owner));
        });
    }
};

}  // namespace

TEST(OwnedBox, EachWindowsAnswerReachesItsWorkerWhileAnotherWindowsBoxIsOpen) {
    App();
    QWidget a, b;
    a.show();
    b.show();
    Asker first, second;
    first.Ask(&a, "first");
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleBox("first") != nullptr; }, 5000));
    second.Ask(&b, "second");
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleBox("second") != nullptr; }, 5000));
    QMessageBox* box = VisibleBox("first");
    // The request's look: caption, icon, buttons, default button, owner.
    EXPECT_EQ(box->windowTitle(), "caption");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->parentWidget(), &a);
    // Escape does not answer a Yes/No question.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    box->button(QMessageBox::Yes)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.answer.load() != -1; }, 5000));
    EXPECT_EQ(first.answer, static_cast<int>(platform::BoxResult::Yes));
    EXPECT_EQ(second.answer, -1);
    VisibleBox("second")->button(QMessageBox::No)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.answer.load() != -1; }, 5000));
    EXPECT_EQ(second.answer, static_cast<int>(platform::BoxResult::No));
    first.worker.Stop();
    second.worker.Stop();
}

TEST(OwnedBox, OnlyTheOwnersWindowIsBlockedWhileItsBoxIsOpen) {
    App();
    QWidget owner, other;
    auto* owner_button = new QPushButton("a", &owner);
    auto* other_button = new QPushButton("b", &other);
    int owner_clicks = 0, other_clicks = 0;
    QObject::connect(owner_button, &QPushButton::clicked, [&] { ++owner_clicks; });
    QObject::connect(other_button, &QPushButton::clicked, [&] { ++other_clicks; });
    owner.show();
    other.show();
    Asker asker;
    asker.Ask(&owner, "blocking", platform::BoxButtons::Ok);
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleBox("blocking") != nullptr; }, 5000));
    QTest::mouseClick(owner_button, Qt::LeftButton);
    QTest::mouseClick(other_button, Qt::LeftButton);
    EXPECT_EQ(owner_clicks, 0);
    EXPECT_EQ(other_clicks, 1);
    VisibleBox("blocking")->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asker.answer.load() != -1; }, 5000));
    EXPECT_EQ(asker.answer, static_cast<int>(platform::BoxResult::Ok));
    QTest::mouseClick(owner_button, Qt::LeftButton);
    EXPECT_EQ(owner_clicks, 1);
    asker.worker.Stop();
}

TEST(OwnedBox, AStopEndsTheWaitAtOnceAndClosesTheBox) {
    App();
    QWidget owner;
    owner.show();
    Asker asker;
    asker.Ask(&owner, "stopped");
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleBox("stopped") != nullptr; }, 5000));
    const auto t0 = std::chrono::steady_clock::now();
    asker.worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_EQ(asker.answer, static_cast<int>(platform::BoxResult::Cancelled));
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleBox("stopped") == nullptr; }, 5000));
}

// --- dialogs opened from the user-interface thread ---

TEST(OwnedDialog, AnAnswerTakesEffectAtOnceWhileAnotherWindowsDialogIsOpen) {
    App();
    QWidget a, b;
    a.show();
    b.show();
    std::vector<std::string> answers;
    auto open = [&](QWidget* owner, const char* name) {
        auto* dialog = new QDialog;
        dialog->setObjectName(name);
        platform::OpenOwnedDialog(dialog, owner, [&answers, name](int result) {
            answers.push_back(std::string(name) + (result == QDialog::Accepted ? " ok" : " cancel"));
        });
        return QPointer<QDialog>(dialog);
    };
    // Either order: the first one opened, then the second.
    for (bool first_a : {true, false}) {
        answers.clear();
        QPointer<QDialog> da = open(first_a ? &a : &b, "first");
        QPointer<QDialog> db = open(first_a ? &b : &a, "second");
        ASSERT_TRUE(da->isVisible() && db->isVisible());
        EXPECT_EQ(da->parentWidget(), first_a ? &a : &b);
        da->accept();
        EXPECT_EQ(answers, std::vector<std::string>{"first ok"});
        EXPECT_TRUE(db->isVisible());
        db->reject();
        EXPECT_EQ(answers, (std::vector<std::string>{"first ok", "second cancel"}));
        // Each dialog goes after its answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return da.isNull() && db.isNull(); }, 5000));
    }
}

TEST(OwnedDialog, AWindowsClosingEndsItsDialogsAndTheirBoxesAsCancel) {
    App();
    QWidget window, other;
    window.show();
    other.show();
    std::vector<std::string> answers;
    auto* dialog = new QDialog;
    platform::OpenOwnedDialog(dialog, &window, [&](int result) {
        answers.push_back(result == QDialog::Accepted ? "dialog ok" : "dialog cancel");
    });
    // A box that the dialog opened, and one of another window.
    platform::OpenMessageBox({"over the dialog", "", platform::BoxButtons::YesNo}, dialog, [&](platform::BoxResult r) {
        answers.push_back(r == platform::BoxResult::No ? "box no" : "box ?");
    });
    platform::OpenMessageBox({"other", "", platform::BoxButtons::OkCancel}, &other,
                             [&](platform::BoxResult) { answers.push_back("other"); });
    platform::EndOwnedDialogs(&window);
    // The latest first; the other window's box stays.
    EXPECT_EQ(answers, (std::vector<std::string>{"box no", "dialog cancel"}));
    EXPECT_NE(VisibleBox("other"), nullptr);
    VisibleBox("other")->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(answers.back(), "other");
}

// An input method's text goes to the dialog, not to the window it blocks.
TEST(OwnedDialog, ABlockedWindowTakesNoInputMethodTextButItsDialogDoes) {
    App();
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    auto* dialog = new QDialog;
    auto* dialog_field = new QLineEdit(dialog);
    platform::OpenOwnedDialog(dialog, &window);
    auto commit = [](QWidget* target, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(target, &event);
    };
    auto takes_input_method = [](QWidget* target) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(target, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    commit(field, QStringLiteral("blocked"));
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(takes_input_method(field));
    commit(dialog_field, QStringLiteral("taken"));
    EXPECT_EQ(dialog_field->text(), "taken");
    EXPECT_TRUE(takes_input_method(dialog_field));
    dialog->reject();
    commit(field, QStringLiteral("after"));
    EXPECT_EQ(field->text(), "after");
}
