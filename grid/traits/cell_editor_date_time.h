#pragma once

// The in-place date-time picker of the date-time trait. Enter, Tab, the
// mouse wheel and loss of focus accept (not while its calendar is open),
// Escape cancels; closing the calendar after the focus has left ends the
// edit. A typed text that the picker's format does not take is parsed by the
// trait that opened the picker; one that does not parse leaves the picker
// without a value.

#include <QDateTime>
#include <QDateTimeEdit>
#include <cstdint>
#include <functional>

class CTableListCtrl;

class CCellEditorDateTimeCtrl : public QDateTimeEdit {
    Q_OBJECT
public:
    // Reads a typed date text: true and the value when it parses.
    using TextParser = std::function<bool(const QString& text, QDateTime& value)>;

    CCellEditorDateTimeCtrl(int row, int column, TextParser parse);
    ~CCellEditorDateTimeCtrl() override;

    bool Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid);
    virtual void EndEdit(bool success);
    // The user typed a text: true and the value when the trait's parser takes it,
    // else the picker has no value.
    bool OnUserString(const QString& text);
    bool HasValue() const { return has_value_; }
    // Starts telling changes apart from the initial value.
    void StartWatching();
    void OnCloseUp();

    TextParser parse_;  // the parse of the trait that opened the picker
    bool modified_ = false;
    bool completed_ = false;
    int row_;
    int column_;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnKillFocus(QWidget* newFocus);

private:
    void Finish(bool success, bool destroying);
    bool CalendarOpen() const;
    CTableListCtrl* grid_ = nullptr;
    bool has_value_ = true;
    bool watching_ = false;
};
