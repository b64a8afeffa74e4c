#include "device/frame/led_images.h"

#include "device/frame/led_access.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace device {

namespace {

QPixmap Draw(QColor colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.lighter(150));
    painter.drawEllipse(QRectF(4.5, 4, 4, 3.5));
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

const QPixmap& LedImage(Led led) {
    static const QPixmap grey = Draw(QColor(160, 160, 160));
    static const QPixmap green = Draw(QColor(0, 200, 0));
    static const QPixmap red = Draw(QColor(220, 0, 0));
    static const QPixmap amber = Draw(QColor(255, 176, 0));
    static const QPixmap cyan = Draw(QColor(0, 200, 220));
    switch (led) {
        case Led::Grey:
            return grey;
        case Led::Green:
            return green;
        case Led::Red:
            return red;
        case Led::Amber:
            return amber;
        case Led::Cyan:
            return cyan;
    }
    return grey;
}

// The image an LED shows is told by the pixmap it holds: a label that was
// given one of the images shares its data, so the cache keys match. This
// is cheap enough for every LED on every refresh tick, unlike a lookup by
// property name.
Led LedOf(const QLabel* label) {
    const qint64 key = label->pixmap().cacheKey();
    for (Led led : {Led::Grey, Led::Green, Led::Red, Led::Amber, Led::Cyan}) {
        if (LedImage(led).cacheKey() == key) return led;
    }
    return Led::Grey;
}

bool SetLed(QLabel* label, Led led) {
    const QPixmap& image = LedImage(led);
    if (label->pixmap().cacheKey() == image.cacheKey()) return false;
    const Led before = LedOf(label);
    label->setPixmap(image);
    AnnounceLed(label, before);
    return true;
}

}  // namespace device
