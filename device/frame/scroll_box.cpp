#include "device/frame/scroll_box.h"

#include <QScrollBar>

namespace device {

ScrollBox::ScrollBox(QWidget* content, Qt::Orientations scrolling, QWidget* parent)
    : QScrollArea(parent), scrolling_(scrolling) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy((scrolling & Qt::Horizontal) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((scrolling & Qt::Vertical) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // The box only holds controls: Tab goes through them (the box scrolls the
    // one that takes the focus into view) and never stops on the box itself.
    setFocusPolicy(Qt::NoFocus);
}

QSize ScrollBox::sizeHint() const {
    const QWidget* content = widget();
    return content ? content->sizeHint() : QScrollArea::sizeHint();
}

QSize ScrollBox::minimumSizeHint() const {
    QSize size = QScrollArea::minimumSizeHint();
    const QWidget* content = widget();
    if (!content) return size;
    // A direction that does not scroll keeps the content's minimum, plus the
    // other direction's scroll bar when that one may show.
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    if (!(scrolling_ & Qt::Horizontal)) {
        const int bar = (scrolling_ & Qt::Vertical) ? verticalScrollBar()->sizeHint().width() : 0;
        size.setWidth(least.width() + bar);
    }
    if (!(scrolling_ & Qt::Vertical)) {
        const int bar = (scrolling_ & Qt::Horizontal) ? horizontalScrollBar()->sizeHint().height() : 0;
        size.setHeight(least.height() + bar);
    }
    return size;
}

}  // namespace device

// The meta-object code of this file's classes, compiled with it.
#include "moc_scroll_box.cpp"  // NOLINT(bugprone-suspicious-include)
