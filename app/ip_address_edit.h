#pragma once

// An IPv4 address control that behaves like the platform's own: four
// numbers 0 to 255 with points between them.
//
// - A number over 255 becomes 255 at once.
// - A third digit moves on to the next number, and a point or a blank after
//   a number moves on too; the number moved to has its text selected, so
//   typing replaces it. A point typed right after an automatic move is
//   swallowed, so that a whole dotted address typed from the first number
//   gives exactly that address. A point in a blank number is ignored.
// - Backspace in an empty number and the arrow keys at a number's edge move
//   between numbers.
// - A paste, by keys or by a number's menu, takes a dotted address whole into
//   all four numbers; other text is refused whole and changes nothing.
// - The control is one tab stop: Tab and Shift+Tab go to the next and
//   previous control from any of its numbers. A click anywhere in the control
//   puts the caret in the nearest number.
// - A screen reader reads each number as the whole address, with the caret
//   and the selection in it (ip_address_access.h).

#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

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

    // The four numbers of a pasted text: a dotted address of four decimal
    // numbers 0 to 255 (blanks around it allowed); nothing for any other text.
    static std::optional<std::array<int, kFieldCount>> ParsePastedAddress(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The numbers have no frames of their own: while one of them has the
    // focus, the control's frame is drawn in the selection's colour.
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Caret { kSelectAll, kAtStart, kAtEnd };
    void OnFieldEdited(int index);
    void FocusField(int index, Caret caret);
    bool OnFieldKey(int index, const QKeyEvent& key);
    void Paste(const QString& text);
    void ShowFieldMenu(int index, const QPoint& global_position);
    // Tab and Shift+Tab leave the control, from whichever number.
    void LeaveByTab(bool forward);

    std::array<QLineEdit*, kFieldCount> fields_{};
    // The last key moved on automatically after a third digit.
    bool moved_by_digits_ = false;
};
