#pragma once

// An IPv4 address control: four fields of one number 0 to 255 each, shown
// with points between them. A number over 255 becomes 255 at once. Typing a
// third digit or a point moves on to the next field; Backspace in an empty
// field and the arrow keys at a field's edge move between fields.

#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>

class QLineEdit;

class IpAddressEdit : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 4;

    explicit IpAddressEdit(QWidget* parent = nullptr);

    // The four fields joined by points ("192.0.2.7"); blank fields stay empty
    // ("192.0..7"); empty when every field is blank.
    QString text() const;
    // True when every field holds a number.
    bool IsComplete() const;
    // Fills `bytes` with the four fields (blank fields give 0) and returns the
    // number of fields that are not blank.
    int GetAddress(std::array<std::uint8_t, 4>& bytes) const;
    // Shows a dotted text: up to four numbers, each clamped to 255; a part
    // that is no number leaves its field blank.
    void SetAddressText(const QString& text);
    // The field widget (0 to 3), for focus and tests.
    QLineEdit* Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Caret { kSelectAll, kAtStart, kAtEnd };
    void OnFieldEdited(int index);
    void FocusField(int index, Caret caret);

    std::array<QLineEdit*, kFieldCount> fields_{};
};
