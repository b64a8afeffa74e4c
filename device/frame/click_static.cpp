#include "device/frame/click_static.h"

#include <QMouseEvent>

namespace device {

void ClickStatic::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QLabel::mousePressEvent(event);
}

void ClickStatic::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

}  // namespace device

// The meta-object code of this file's classes, compiled with it.
#include "moc_click_static.cpp"  // NOLINT(bugprone-suspicious-include)
