#include "device/frame/value_box_width.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace device {

namespace {

// The space the line edit keeps on either side of its text.
constexpr int kTextSideMargin = 2;
// The cursor after the last character.
constexpr int kCursorWidth = 1;

}  // namespace

QString WidestInt32Text(const QLineEdit* edit) {
    const QFontMetrics metrics = edit->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return QStringLiteral("-") + QString(10, widest);
}

void ReserveTextWidth(QLineEdit* edit, const QString& text) {
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins text_margins = edit->textMargins();
    const int bearings = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    const int contents = metrics.horizontalAdvance(text) + bearings + kCursorWidth + 2 * kTextSideMargin +
                         text_margins.left() + text_margins.right();

    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QSize outer =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(contents, edit->sizeHint().height()), edit);
    edit->setMinimumWidth(std::max(edit->minimumWidth(), outer.width()));
}

void ReserveInt32Width(QLineEdit* edit) { ReserveTextWidth(edit, WidestInt32Text(edit)); }

}  // namespace device
