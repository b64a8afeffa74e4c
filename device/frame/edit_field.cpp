#include "device/frame/edit_field.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace device {

void SetControlText(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

bool EditField::Refresh() {
    const std::int32_t value = NewValue();
    if (value == shown_value_) return false;
    Show(value);
    return true;
}

void EditField::ShowNow() { Show(NewValue()); }

void EditField::Show(std::int32_t value) {
    text_ = QString::number(value);
    if (control_) SetControlText(control_, text_);
    shown_value_ = value;
}

}  // namespace device
