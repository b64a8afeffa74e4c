#include "app/ip_address_access.h"

#include "app/ip_address_edit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <algorithm>

namespace {

// A number field of an address control as an editable text over the whole
// address: the four fields' texts joined by points.
class AddressFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    AddressFieldAccessible(QLineEdit* field, const IpAddressEdit* edit)
        : QAccessibleWidget(field, QAccessible::EditableText), edit_(edit) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Whole();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !Field()->isReadOnly();
        s.readOnly = Field()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // --- the text: the whole address ---
    QString text(int start, int end) const override {
        const QString whole = Whole();
        start = std::clamp(start, 0, static_cast<int>(whole.size()));
        end = end < 0 ? static_cast<int>(whole.size()) : std::clamp(end, start, static_cast<int>(whole.size()));
        return whole.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Whole().size()); }

    int cursorPosition() const override {
        const int index = CaretField();
        return Offset(index) + FieldAt(index)->cursorPosition();
    }
    void setCursorPosition(int position) override {
        const auto [index, local] = At(position);
        QLineEdit* field = FieldAt(index);
        field->setFocus(Qt::OtherFocusReason);
        field->setCursorPosition(local);
    }

    int selectionCount() const override { return FieldAt(CaretField())->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* start, int* end) const override {
        *start = *end = 0;
        const int index = CaretField();
        const QLineEdit* field = FieldAt(index);
        if (selectionIndex != 0 || !field->hasSelectedText()) return;
        *start = Offset(index) + field->selectionStart();
        *end = *start + static_cast<int>(field->selectedText().size());
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { FieldAt(CaretField())->deselect(); }
    void setSelection(int, int start, int end) override {
        // Within one number only, as a person can select.
        const auto [index, local] = At(start);
        QLineEdit* field = FieldAt(index);
        const int length = std::clamp(end - start, 0, static_cast<int>(field->text().size()) - local);
        field->setFocus(Qt::OtherFocusReason);
        field->setSelection(local, length);
    }

    QRect characterRect(int offset) const override {
        const auto [index, local] = At(offset);
        const QLineEdit* field = FieldAt(index);
        const QString text = field->text();
        const QFontMetrics metrics = field->fontMetrics();
        const int width = metrics.horizontalAdvance(text);
        const int left = (field->width() - width) / 2 + metrics.horizontalAdvance(text.left(local));
        const int advance = local < text.size() ? metrics.horizontalAdvance(text.at(local)) : 1;
        return QRect(field->mapToGlobal(QPoint(left, 0)), QSize(advance, field->height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int i = 0; i < IpAddressEdit::kFieldCount; ++i) {
            QLineEdit* field = FieldAt(i);
            const QPoint local = field->mapFromGlobal(point);
            if (field->rect().contains(local)) return Offset(i) + field->cursorPositionAt(local);
        }
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QLineEdit* Field() const { return static_cast<QLineEdit*>(widget()); }
    // Field `index` of the control; this one while the control is still
    // making its fields.
    QLineEdit* FieldAt(int index) const {
        QLineEdit* field = edit_->Field(index);
        return field != nullptr ? field : Field();
    }

    // Whether the control has made all its fields.
    bool Ready() const {
        for (int i = 0; i < IpAddressEdit::kFieldCount; ++i) {
            if (edit_->Field(i) == nullptr) return false;
        }
        return true;
    }

    QString Whole() const {
        if (!Ready()) return Field()->text();
        QStringList parts;
        bool any = false;
        for (int i = 0; i < IpAddressEdit::kFieldCount; ++i) {
            parts << FieldAt(i)->text();
            any = any || !parts.back().isEmpty();
        }
        return any ? parts.join(QLatin1Char('.')) : QString();
    }
    // Where field `index` begins in the whole text.
    int Offset(int index) const {
        if (Whole().isEmpty()) return 0;
        int offset = 0;
        for (int i = 0; i < index; ++i) offset += static_cast<int>(FieldAt(i)->text().size()) + 1;
        return offset;
    }
    // The field and the place in it of an offset of the whole text.
    std::pair<int, int> At(int offset) const {
        offset = std::max(offset, 0);
        for (int i = 0; i < IpAddressEdit::kFieldCount; ++i) {
            const int length = static_cast<int>(FieldAt(i)->text().size());
            if (offset <= length || i + 1 == IpAddressEdit::kFieldCount) return {i, std::min(offset, length)};
            offset -= length + 1;
        }
        return {0, 0};
    }
    // The field that holds the caret: the focused one, else this one.
    int CaretField() const {
        for (int i = 0; i < IpAddressEdit::kFieldCount; ++i) {
            if (FieldAt(i)->hasFocus()) return i;
        }
        for (int i = 0; i < IpAddressEdit::kFieldCount; ++i) {
            if (FieldAt(i) == Field()) return i;
        }
        return 0;
    }

    const IpAddressEdit* edit_;
};

QAccessibleInterface* AddressFieldFactory(const QString&, QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    if (field == nullptr) return nullptr;
    // Asked for as soon as the control makes its fields.
    const auto* edit = qobject_cast<const IpAddressEdit*>(field->parentWidget());
    return edit != nullptr ? new AddressFieldAccessible(field, edit) : nullptr;
}

}  // namespace

void InstallAddressFieldAccess() {
    static const bool installed = [] {
        QAccessible::installFactory(AddressFieldFactory);
        return true;
    }();
    (void)installed;
}
