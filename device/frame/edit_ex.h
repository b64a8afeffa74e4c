#pragma once

// The numeric edit box of the set-value dialog and the recording page's
// channel controls: an edit that remembers its text from when it last got the
// focus, and refuses a decimal point as the first character.

#include <QLineEdit>
#include <QString>

class CEditEx : public QLineEdit {
    Q_OBJECT
public:
    static constexpr const char* kLeadingPointText = "第一位不可以是小数点";

    explicit CEditEx(QWidget* parent = nullptr);

    // The text the box had when it last received the focus.
    QString FocusText() const { return focus_text_; }
    void SetFocusText(const QString& text) { focus_text_ = text; }
    // The text its dialog accepted.
    QString ConfirmedText() const { return confirmed_text_; }
    void SetConfirmedText(const QString& text) { confirmed_text_ = text; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    // On release of a decimal-point key: a text that begins with '.' loses
    // it, with a message box.
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString focus_text_;
    QString confirmed_text_;
};
