// The real-display runner gives a test an X screen of the size it asked for,
// managed by a window manager: a shown window gets a frame around it and
// answers a close request from the desktop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "tests/support/qt_app.h"
#include "tests/support/x_server.h"

namespace {

using test_support::WaitFor;

class Closable : public QWidget {
public:
    bool close_requested = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        close_requested = true;
        QWidget::closeEvent(event);
    }
};

TEST(RealDisplay, WindowsGetAFrameAndAnswerTheDesktopsCloseRequest) {
    test_support::App();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QString asked = qEnvironmentVariable("RIGSET_REAL_DISPLAY");
    ASSERT_EQ(asked, "800x600");
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 600));

    Closable window;
    window.resize(300, 200);
    window.show();
    // The frame arrives once the window manager has reparented the window.
    ASSERT_TRUE(WaitFor([&] { return test_support::x_server::Framed(&window); }));

    QProcess wmctrl;
    wmctrl.start("wmctrl", {"-i", "-c", QString::number(window.winId())});
    ASSERT_TRUE(wmctrl.waitForFinished(20000));
    ASSERT_EQ(wmctrl.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return window.close_requested; }));
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
