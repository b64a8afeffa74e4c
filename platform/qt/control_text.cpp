#include "platform/qt/control_text.h"

namespace platform {

QString ControlText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

QString ControlText(const char* utf8) { return ControlText(QString::fromUtf8(utf8)); }

}  // namespace platform
