#include "app/ip_address_edit.h"

#include "app/ip_address_access.h"

#include "platform/qt/line_edit_access.h"
#include "platform/qt/popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <algorithm>
#include <utility>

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
    InstallAddressFieldAccess();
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
        // Read as the whole address (ip_address_access), not as a field alone.
        platform::KeepOwnAccessible(field);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setFixedWidth(width);
        field->setValidator(new QRegularExpressionValidator(digits, field));
        // Only the first number is a tab stop; the others take the focus by
        // a click or a move inside the control.
        field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        // Text comes in by typing or by a paste of a whole address only.
        field->setAcceptDrops(false);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        fields_[static_cast<std::size_t>(i)] = field;
        if (i > 0) {
            auto* point = new QLabel(QStringLiteral("."), this);
            // A click on a point lands on the control, which picks a number.
            point->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(point);
        }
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
    moved_by_digits_ = false;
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

std::optional<std::array<int, IpAddressEdit::kFieldCount>> IpAddressEdit::ParsePastedAddress(const QString& text) {
    static const QRegularExpression address(QStringLiteral(R"(^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$)"));
    const QRegularExpressionMatch match = address.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    std::array<int, kFieldCount> numbers{};
    for (int i = 0; i < kFieldCount; ++i) {
        const int value = match.captured(i + 1).toInt();
        if (value > kMaxField) return std::nullopt;
        numbers[static_cast<std::size_t>(i)] = value;
    }
    return numbers;
}

void IpAddressEdit::OnFieldEdited(int index) {
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    const int value = FieldValue(field->text());
    // Never another number than the one typed: too large is the largest.
    if (value > kMaxField) field->setText(QString::number(kMaxField));
    if (field->text().size() == 3 && field->cursorPosition() == 3 && index + 1 < kFieldCount) {
        FocusField(index + 1, Caret::kSelectAll);
        moved_by_digits_ = true;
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

void IpAddressEdit::Paste(const QString& text) {
    moved_by_digits_ = false;
    const auto numbers = ParsePastedAddress(text);
    if (!numbers) return;  // not an address: nothing changes
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::number((*numbers)[i]));
    FocusField(kFieldCount - 1, Caret::kAtEnd);
}

void IpAddressEdit::ShowFieldMenu(int index, const QPoint& global_position) {
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    QMenu* menu = field->createStandardContextMenu();
    // The line edit's own paste item: named so by newer libraries, known by
    // its text (as the line edit translates it) by older ones.
    const QString paste_text = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste") &&
            action->text().section(QLatin1Char('\t'), 0, 0) != paste_text)
            continue;
        // The menu's paste takes the same road as the keys.
        QObject::disconnect(action, nullptr, field, nullptr);
        connect(action, &QAction::triggered, this, [this] { Paste(QGuiApplication::clipboard()->text()); });
    }
    // The items act through their own signals.
    platform::OpenPopupMenu(menu, global_position);
}

void IpAddressEdit::LeaveByTab(bool forward) {
    moved_by_digits_ = false;
    // From the first number, which is the control's tab stop, the window's
    // focus chain leads to the next or previous control.
    if (!forward) fields_[0]->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(forward);
}

bool IpAddressEdit::OnFieldKey(int index, const QKeyEvent& key) {
    const bool after_move = std::exchange(moved_by_digits_, false);
    if (key.matches(QKeySequence::Paste)) {
        Paste(QGuiApplication::clipboard()->text());
        return true;
    }
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    const bool at_start = field->cursorPosition() == 0 && !field->hasSelectedText();
    const bool at_end = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
    const bool plain = (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    switch (key.key()) {
        case Qt::Key_Tab:
            if (!plain) break;
            LeaveByTab((key.modifiers() & Qt::ShiftModifier) == 0);
            return true;
        case Qt::Key_Backtab:
            if (!plain) break;
            LeaveByTab(false);
            return true;
        case Qt::Key_Period:
        case Qt::Key_Space:
            // Right after a third digit moved on, the point that ends that
            // number is already done. Otherwise a point after a number moves
            // on; in a blank number it is ignored.
            if (!after_move && !field->text().isEmpty() && index + 1 < kFieldCount) {
                FocusField(index + 1, Caret::kSelectAll);
            }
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
    return false;
}

void IpAddressEdit::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const bool focused = std::any_of(fields_.begin(), fields_.end(), [](const QLineEdit* f) { return f->hasFocus(); });
    if (!focused) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    int index = -1;
    for (int i = 0; i < kFieldCount; ++i) {
        if (fields_[static_cast<std::size_t>(i)] == watched) index = i;
    }
    if (index < 0) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            if (OnFieldKey(index, *static_cast<QKeyEvent*>(event))) return true;
            break;
        case QEvent::MouseButtonPress:
            moved_by_digits_ = false;
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        case QEvent::MouseButtonRelease:
            // The selection paste of the middle button.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                QGuiApplication::clipboard()->supportsSelection()) {
                Paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
                return true;
            }
            break;
        case QEvent::ContextMenu:
            ShowFieldMenu(index, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            break;
    }
    return QFrame::eventFilter(watched, event);
}

void IpAddressEdit::mousePressEvent(QMouseEvent* event) {
    // A press that no number took: on a point or in the margin. The nearest
    // number along the row gets the caret where the press was.
    const QPoint at = event->position().toPoint();
    int nearest = 0;
    int best = -1;
    for (int i = 0; i < kFieldCount; ++i) {
        const QRect r = fields_[static_cast<std::size_t>(i)]->geometry();
        const int distance = at.x() < r.left() ? r.left() - at.x() : at.x() > r.right() ? at.x() - r.right() : 0;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    moved_by_digits_ = false;
    QLineEdit* field = fields_[static_cast<std::size_t>(nearest)];
    field->setFocus(Qt::MouseFocusReason);
    field->deselect();
    // Left of the number: its start; right of it: its end; over it: the
    // character nearest the press.
    const QPoint inside = field->mapFrom(this, at);
    int caret = static_cast<int>(field->text().size());
    if (inside.x() < 0) {
        caret = 0;
    } else if (inside.x() < field->width()) {
        caret = field->cursorPositionAt(QPoint(inside.x(), field->height() / 2));
    }
    field->setCursorPosition(caret);
    event->accept();
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_ip_address_edit.cpp"  // NOLINT(bugprone-suspicious-include)
