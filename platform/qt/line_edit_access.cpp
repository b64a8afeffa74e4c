#include "platform/qt/line_edit_access.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace platform {

namespace {

// A text field: its text, caret and selection, its text one run of (no)
// attributes, and editing where the field may be edited.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        QString s;
        if (t == QAccessible::Value) s = Field()->text();
        if (s.isEmpty()) s = QAccessibleWidget::text(t);
        if (s.isEmpty() && t == QAccessible::Description) s = Field()->placeholderText();
        return s;
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (Field()->isReadOnly()) return;
        QString fixed = text;
        int position = 0;
        if (const QValidator* validator = Field()->validator();
            validator != nullptr && validator->validate(fixed, position) != QValidator::Acceptable)
            return;
        Field()->setText(fixed);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Field()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        s.selectableText = true;
        return s;
    }

    // QAccessibleTextInterface
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    int cursorPosition() const override { return Field()->cursorPosition(); }
    QRect characterRect(int offset) const override {
        const QLineEdit* field = Field();
        const QString all = field->text();
        offset = std::clamp(offset, 0, static_cast<int>(all.size()));
        // The caret's place on the screen, moved by the width of the text
        // between the caret and the offset.
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(field->font());
        const int caret_at = field->cursorPosition();
        const int x =
            caret.x() + metrics.horizontalAdvance(all.left(offset)) - metrics.horizontalAdvance(all.left(caret_at));
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 1;
        const QRect local(x, caret.y(), width, caret.height());
        return QRect(field->mapToGlobal(local.topLeft()), local.size());
    }
    int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint& point) const override {
        return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
    }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !Field()->hasSelectedText()) return;
        *start = Field()->selectionStart();
        *end = Field()->selectionEnd();
    }
    QString text(int start, int end) const override {
        const QString all = Field()->text();
        if (start < 0) start = 0;
        if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
        return start >= end ? QString() : all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Field()->text().size()); }
    void removeSelection(int index) override {
        if (index == 0) Field()->deselect();
    }
    void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
    void setSelection(int index, int start, int end) override {
        if (index != 0) return;
        if (end < 0) end = characterCount();
        Field()->setSelection(start, end - start);
    }
    void scrollToSubstring(int start, int) override { Field()->setCursorPosition(start); }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (Field()->isReadOnly()) return;
        QString all = Field()->text();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
        if (end < start) return;
        all.replace(start, end - start, text);
        int position = start + static_cast<int>(text.size());
        if (const QValidator* validator = Field()->validator();
            validator != nullptr && validator->validate(all, position) != QValidator::Acceptable)
            return;
        Field()->setText(all);
        Field()->setCursorPosition(start + static_cast<int>(text.size()));
    }

private:
    QLineEdit* Field() const { return static_cast<QLineEdit*>(widget()); }
};

constexpr const char* kOwnAccessibleProperty = "rigset_own_accessible";

QAccessibleInterface* LineEditFactory(const QString&, QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    // A password field keeps the toolkit's reading, which gives no text away.
    if (field == nullptr || field->echoMode() != QLineEdit::Normal) return nullptr;
    if (field->property(kOwnAccessibleProperty).toBool()) return nullptr;
    return new LineEditAccessible(field);
}

}  // namespace

void KeepOwnAccessible(QLineEdit* field) { field->setProperty(kOwnAccessibleProperty, true); }

void InstallLineEditAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(LineEditFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
