#include "platform/qt/locale.h"

#include <QLocale>

namespace platform {

std::string UserDefaultLocaleName() {
    QString name = QLocale::system().name();
    if (name == QLatin1String("C")) return {};
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return name.toStdString();
}

}  // namespace platform
