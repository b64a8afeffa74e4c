#include "app/varnel_app.h"

#include <QApplication>

int CVarnelApp::Run(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
