#include "app/ip_address_edit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <algorithm>

namespace {

constexpr int kMaxField = 255;

// The number of a field's text; -1 when it is blank.
int FieldValue(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : -1;
}

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    static const QRegularExpression digits(QStringLiteral(R"(\d{0,3})"));
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    for (int i = 0; i < kFieldCount; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setFixedWidth(width);
        field->setValidator(new QRegularExpressionValidator(digits, field));
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        fields_[static_cast<std::size_t>(i)] = field;
        if (i > 0) row->addWidget(new QLabel(QStringLiteral("."), this));
        row->addWidget(field);
    }
    setFocusProxy(fields_[0]);
}

QString IpAddressEdit::text() const {
    QStringList parts;
    bool any = false;
    for (const QLineEdit* field : fields_) {
        // Written as numbers, as the control reads them ("010" is 10).
        const int value = FieldValue(field->text());
        parts << (value < 0 ? QString() : QString::number(value));
        any = any || value >= 0;
    }
    return any ? parts.join(QLatin1Char('.')) : QString();
}

bool IpAddressEdit::IsComplete() const {
    for (const QLineEdit* field : fields_) {
        if (FieldValue(field->text()) < 0) return false;
    }
    return true;
}

int IpAddressEdit::GetAddress(std::array<std::uint8_t, 4>& bytes) const {
    bytes = {0, 0, 0, 0};
    int filled = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int value = FieldValue(fields_[i]->text());
        if (value < 0) continue;
        bytes[i] = static_cast<std::uint8_t>(value);
        ++filled;
    }
    return filled;
}

void IpAddressEdit::SetAddressText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        QString shown;
        if (!text.isEmpty() && static_cast<qsizetype>(i) < parts.size()) {
            const QString part = parts[static_cast<qsizetype>(i)].trimmed();
            static const QRegularExpression number(QStringLiteral(R"(^\d{1,3}$)"));
            if (number.match(part).hasMatch()) shown = QString::number(std::min(part.toInt(), kMaxField));
        }
        fields_[i]->setText(shown);
    }
}

void IpAddressEdit::OnFieldEdited(int index) {
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    const int value = FieldValue(field->text());
    // Never another number than the one typed: too large is the largest.
    if (value > kMaxField) field->setText(QString::number(kMaxField));
    if (field->text().size() == 3 && field->cursorPosition() == 3 && index + 1 < kFieldCount) {
        FocusField(index + 1, Caret::kSelectAll);
    }
}

void IpAddressEdit::FocusField(int index, Caret caret) {
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    field->setFocus(Qt::OtherFocusReason);
    if (caret == Caret::kSelectAll) {
        field->selectAll();
        return;
    }
    field->deselect();
    field->setCursorPosition(caret == Caret::kAtEnd ? static_cast<int>(field->text().size()) : 0);
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    int index = -1;
    for (int i = 0; i < kFieldCount; ++i) {
        if (fields_[static_cast<std::size_t>(i)] == watched) index = i;
    }
    if (index < 0) return QFrame::eventFilter(watched, event);
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool at_start = field->cursorPosition() == 0 && !field->hasSelectedText();
    const bool at_end = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
    switch (key->key()) {
        case Qt::Key_Period:
        case Qt::Key_Space:
            // A point after a number moves on; in a blank field it is ignored.
            if (!field->text().isEmpty() && index + 1 < kFieldCount) FocusField(index + 1, Caret::kSelectAll);
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Left:
            if (at_start && index > 0) {
                FocusField(index - 1, Caret::kAtEnd);
                return true;
            }
            break;
        case Qt::Key_Right:
            if (at_end && index + 1 < kFieldCount) {
                FocusField(index + 1, Caret::kAtStart);
                return true;
            }
            break;
        default:
            break;
    }
    return QFrame::eventFilter(watched, event);
}
