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
    void SetLineHeight(int height) { line_height_ = height; }
    void SetMaxLines(int lines) { max_lines_ = lines; }
    // Characters beyond the limit are refused; -1 no limit.
    void SetLimitText(int limit) { limit_ = limit; }
    std::uint32_t GetStyle() const { return style_; }
    void SetMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }

    int row_;
    int column_;
    bool completed_ = false;
    bool modified_ = false;
    bool initial_update_ = true;
    int line_height_ = 0;
    int max_lines_ = 0;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnTextChange();

private:
    void Finish(bool success, bool destroying);
    CTableListCtrl* grid_ = nullptr;
    std::uint32_t style_ = 0;
    int limit_ = -1;
};
