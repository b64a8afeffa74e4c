#pragma once

// The multi-line in-place text editor of the multi-line edit trait: Enter
// starts a new line, and the box grows by whole lines as line breaks are
// typed, up to its most lines. Tab, the mouse wheel and loss of focus accept,
// Escape cancels.

#include <QPlainTextEdit>

class CTableListCtrl;

class CCellEditorMultilineText : public QPlainTextEdit {
    Q_OBJECT
public:
    CCellEditorMultilineText(int row, int column);
    ~CCellEditorMultilineText() override;

    bool Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid);
    virtual void EndEdit(bool success);
    void SetLineHeight(int height) { m_LineHeight = height; }
    void SetMaxLines(int lines) { m_MaxLines = lines; }
    // Characters beyond the limit are refused; -1 no limit.
    void SetLimitText(int limit) { m_Limit = limit; }
    std::uint32_t GetStyle() const { return m_Style; }
    void SetMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }

    int m_Row;
    int m_Column;
    bool m_Completed = false;
    bool m_Modified = false;
    bool m_InitialUpdate = true;
    int m_LineHeight = 0;
    int m_MaxLines = 0;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnTextChange();

private:
    void Finish(bool success, bool destroying);
    CTableListCtrl* m_Grid = nullptr;
    std::uint32_t m_Style = 0;
    int m_Limit = -1;
};
