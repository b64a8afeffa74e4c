#include "platform/qt/accessible_names.h"

#include <QWidget>

namespace platform {

void SetAccessibleName(QWidget* widget, Language language, const char* english, const char* chinese) {
    SetAccessibleName(widget, QString::fromUtf8(Pick(language, english, chinese)));
}

void SetAccessibleName(QWidget* widget, const QString& name) { widget->setAccessibleName(name); }

}  // namespace platform
