#include "tests/support/qt_app.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace test_support {

QApplication& App() {
    static int argc = 1;
    static char arg0[] = "rigset-test";
    static char* argv[] = {arg0, nullptr};
    // Never destroyed: Qt's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace test_support
