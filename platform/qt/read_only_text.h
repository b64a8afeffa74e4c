#pragma once

// The accessible text interface of a control whose text is only read (a
// combo box's choice, a chart's read-out): no caret to move, no selection,
// no places on the screen. The control gives its text through Text().

#include <QAccessibleTextInterface>
#include <QString>

namespace platform {

class ReadOnlyAccessibleText : public QAccessibleTextInterface {
public:
    // The whole text, as the control reads now.
    virtual QString Text() const = 0;

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = Text();
        if (start < 0) start = 0;
        if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
        return start >= end ? QString() : all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

}  // namespace platform
