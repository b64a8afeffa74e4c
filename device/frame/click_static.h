#pragma once

// A small static that reports clicks and double clicks, like a static with
// notification enabled: the second press of a double click is reported as a
// double click only.

#include <QLabel>

namespace device {

class ClickStatic : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace device
