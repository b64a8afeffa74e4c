#pragma once

// A frameless scroll area around a part of a window that keeps its own
// layout: the part is laid out at its natural size when there is room, and
// scrolls instead of being squeezed when its window is smaller. The box
// itself takes no focus.

#include <QScrollArea>

namespace device {

class ScrollBox : public QScrollArea {
    Q_OBJECT
public:
    // Takes `content` over. In a direction that does not scroll, the box is
    // never narrower (or lower) than the content's minimum.
    ScrollBox(QWidget* content, Qt::Orientations scrolling, QWidget* parent = nullptr);

    // The content's own size: the box asks for no less room than it needs.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    Qt::Orientations scrolling_;
};

}  // namespace device
