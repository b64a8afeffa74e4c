// A window that began to close gets no new box or dialog: what the
// continuation of an ended dialog asks for answers at once, as the closing
// would have ended it, and nothing opens.

#include "platform/qt/file_dialog.h"
#include "platform/qt/message_box.h"
#include "platform/qt/window_modality.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The visible top-level dialogs (boxes included).
int VisibleDialogs() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<QDialog*>(w) && w->isVisible() ? 1 : 0;
    return n;
}

// Each way of asking the person something, with the answer it gave as text.
struct Ask {
    const char* name;
    std::function<void(QWidget* owner, std::vector<std::string>& answers)> open;
};

const Ask kAsks[] = {
    {"box",
     [](QWidget* owner, std::vector<std::string>& answers) {
         platform::OpenMessageBox(
             {"again?", "", platform::BoxButtons::YesNo}, owner,
             [&answers](platform::BoxResult r) { answers.push_back(r == platform::BoxResult::No ? "no" : "other"); });
     }},
    {"dialog",
     [](QWidget* owner, std::vector<std::string>& answers) {
         platform::OpenOwnedDialog(new QDialog, owner, [&answers](int result) {
             answers.push_back(result == QDialog::Rejected ? "rejected" : "accepted");
         });
     }},
    {"file dialog",
     [](QWidget* owner, std::vector<std::string>& answers) {
         platform::OpenFileDialog(owner, platform::FileDialogKind::Open, "*.txt", {}, [&answers](const QString& path) {
             answers.push_back(path.isEmpty() ? "no path" : path.toStdString());
         });
     }},
};

}  // namespace

TEST(ClosingWindow, TheContinuationOfAnEndedDialogOpensNothing) {
    test_support::App();
    for (const Ask& ask : kAsks) {
        SCOPED_TRACE(ask.name);
        QWidget window;
        window.show();
        std::vector<std::string> answers;
        // The continuation of the dialog that the closing ends asks again,
        // for the window and for a control inside it.
        auto* inner = new QWidget(&window);
        platform::OpenOwnedDialog(new QDialog, &window, [&](int) {
            answers.push_back("ended");
            ask.open(&window, answers);
            ask.open(inner, answers);
        });
        ASSERT_EQ(VisibleDialogs(), 1);
        platform::EndOwnedDialogs(&window);
        EXPECT_EQ(VisibleDialogs(), 0);
        const std::string closed = std::string(ask.name) == "box"      ? "no"
                                   : std::string(ask.name) == "dialog" ? "rejected"
                                                                       : "no path";
        EXPECT_EQ(answers, (std::vector<std::string>{"ended", closed, closed}));
        QTest::qWait(50);
        EXPECT_EQ(VisibleDialogs(), 0);
        // Not even a test's script is asked for a closing window.
        int asked = 0;
        {
            const platform::ScopedMessageBoxScript script([&](const platform::BoxRequest&) {
                ++asked;
                return platform::BoxResult::Yes;
            });
            ask.open(&window, answers);
        }
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(answers.back(), closed);
    }
}

TEST(ClosingWindow, AWindowShownAgainAndOtherWindowsStillGetBoxes) {
    test_support::App();
    QWidget window, other;
    window.show();
    other.show();
    platform::EndOwnedDialogs(&window);
    EXPECT_TRUE(platform::IsWindowClosing(&window));
    EXPECT_FALSE(platform::IsWindowClosing(&other));
    std::vector<std::string> answers;
    kAsks[0].open(&other, answers);
    EXPECT_EQ(VisibleDialogs(), 1);
    EXPECT_TRUE(answers.empty());
    platform::EndOwnedDialogs(&other);
    window.hide();
    window.show();
    EXPECT_FALSE(platform::IsWindowClosing(&window));
    kAsks[1].open(&window, answers);
    EXPECT_EQ(VisibleDialogs(), 1);
    platform::EndOwnedDialogs(&window);
    EXPECT_EQ(answers, (std::vector<std::string>{"no", "rejected"}));
}

// A close that the window refused ends its closing: the window, still shown,
// gets boxes and dialogs again. While the close runs it gets none.
TEST(ClosingWindow, AWindowThatRefusedItsCloseGetsBoxesAgain) {
    test_support::App();
    class Refusing final : public QWidget {
    public:
        std::vector<std::string> answers;

    protected:
        void closeEvent(QCloseEvent* event) override {
            platform::EndOwnedDialogs(this);
            kAsks[0].open(this, answers);
            event->ignore();
        }
    };
    for (const Ask& ask : kAsks) {
        SCOPED_TRACE(ask.name);
        Refusing window;
        window.show();
        platform::OpenOwnedDialog(new QDialog, &window,
                                  [&](int result) { window.answers.push_back(result ? "accepted" : "rejected"); });
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.answers, (std::vector<std::string>{"rejected", "no"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::IsWindowClosing(&window); }, 5000));
        ask.open(&window, window.answers);
        EXPECT_EQ(VisibleDialogs(), 1);
        EXPECT_EQ(window.answers.size(), 2U);
        platform::EndOwnedDialogs(&window);
        EXPECT_EQ(VisibleDialogs(), 0);
        EXPECT_EQ(window.answers.size(), 3U);
        QTest::qWait(20);
    }
}
