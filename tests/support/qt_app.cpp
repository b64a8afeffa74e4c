#include "tests/support/qt_app.h"

#include <QApplication>

namespace test_support {

QApplication& App() {
    static int argc = 1;
    static char arg0[] = "rigset-test";
    static char* argv[] = {arg0, nullptr};
    // Never destroyed: Qt's input devices must not outlive it at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace test_support
