#include "tests/support/offscreen_screens.h"

#include "tests/support/qt_app.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryFile>

namespace test_support {

QApplication& AppWithScreens(const std::vector<QSize>& sizes) {
    static const bool configured = [&sizes] {
        QString screens;
        int x = 0;
        for (const QSize& s : sizes) {
            if (!screens.isEmpty()) screens += QLatin1Char(',');
            screens += QStringLiteral(R"({"name":"screen%1","x":%1,"y":0,"width":%2,"height":%3,)"
                                      R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1})")
                           .arg(x)
                           .arg(s.width())
                           .arg(s.height());
            x += s.width();
        }
        // Removed when the program ends.
        static QTemporaryFile file;
        if (!file.open()) return false;
        file.write(QStringLiteral(R"({"screens":[%1]})").arg(screens).toUtf8());
        file.flush();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.fileName()).toUtf8());
        return true;
    }();
    if (!configured) qFatal("the offscreen screens could not be configured");
    return App();
}

QScreen* ScreenOfSize(QSize size) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().size() == size) return screen;
    return nullptr;
}

}  // namespace test_support
