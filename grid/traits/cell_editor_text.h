#pragma once

// The single-line in-place text editor of the edit column trait. Enter, Tab,
// the mouse wheel and loss of focus accept, Escape cancels; the editor
// reports once (the new text only when the user changed it), hides itself
// and closes.

#include <QLineEdit>

class CTableListCtrl;

class CCellEditorText : public QLineEdit {
    Q_OBJECT
public:
    CCellEditorText(int row, int column);
    ~CCellEditorText() override;

    // Creates the editor as a hidden child of the grid over the rectangle.
    bool Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid);
    virtual void EndEdit(bool success);

    int row_;
    int column_;
    bool completed_ = false;
    bool modified_ = false;
    // The next change notification comes from setting the initial text.
    bool initial_update_ = true;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnTextChange();

private:
    void Finish(bool success, bool destroying);
    CTableListCtrl* grid_ = nullptr;
};

namespace grid::detail {

// What every text editor does when its edit ends: the record carries the text
// when the edit was accepted and changed; the editor hides and the grid is told.
void ReportTextEdit(CTableListCtrl& grid, QWidget& editor, int row, int column, bool success, bool modified,
                    const QString& text, bool destroying);

}  // namespace grid::detail
