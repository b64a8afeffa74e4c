#pragma once

// The small modal dialog in which the user confirms one integer set value. It
// shows the starting value selected and, when a minimum text is given, the
// allowed range (shown only: the caller limits the value). On OK it returns
// the typed value when that is a well-formed 32-bit integer, else the value
// the edit had when it last got the focus.

#include "platform/language.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class CEditEx;
class QLabel;
class QPushButton;

class DIALOG_SET_VALUE : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 160;

    // An empty minimum text means that no range is shown.
    DIALOG_SET_VALUE(const QString& min_text, const QString& max_text, const QString& start_text,
                     QWidget* parent = nullptr);

    // 1 English, any other value Chinese; set before the dialog is shown.
    void SetLanguageIndex(Language language) { language_ = language; }
    Language LanguageIndex() const { return language_; }
    // The confirmed value: 0 until OK.
    std::int32_t Result() const { return result_; }
    CEditEx* ValueEdit() const { return edit_; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void OnOK();

private:
    // Runs once, when the dialog is first shown.
    void OnInitDialog();

    CEditEx* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QLabel* set_value_label_;
    QLabel* range_label_;
    QLabel* tilde_;
    QLabel* max_label_;
    QLabel* min_label_;
    QString min_text_;
    QString max_text_;
    QString start_text_;
    std::int32_t result_ = 0;
    Language language_ = Language::Chinese;
    bool initialised_ = false;
};
