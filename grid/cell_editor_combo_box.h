#pragma once

// The in-place combo box of the combo column trait, and the text field of its
// editable form. The editor is a hidden child of the grid until the grid shows
// and focuses it; Enter, Tab and loss of focus accept, Escape cancels, picking
// an option accepts at once. It reports exactly once, hides, and closes itself.

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <cstdint>

class CTableListCtrl;

class CCellEditorComboBoxEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CCellEditorComboBoxEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

class CCellEditorComboBox : public QComboBox {
    Q_OBJECT
public:
    CCellEditorComboBox(int row, int column, int maxWidth, int maxVisibleItems, int showDropDown);
    ~CCellEditorComboBox() override;

    // Creates the box as a hidden child of the grid over the rectangle (grid
    // client coordinates); an editable drop-down box gets its text field.
    bool Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid, int id);
    // Ends the edit; runs once.
    virtual void EndEdit(bool success);

    // The text shown: the text field's or the selected entry's.
    QString EditorText() const;
    // Shows a text: an editable box takes it; a list selects the entry that
    // begins with it, else shows it until something is chosen.
    void SetEditorText(const QString& text);
    // First entry that begins with the text, ignoring case; -1 for none.
    int FindStringPrefix(const QString& text) const;
    void SetRightAligned();
    bool IsRightAligned() const { return right_aligned_; }
    // Whether the number typed lay beyond the row's limits and the edit
    // ended with the limit instead.
    bool ClampedToLimit() const { return clamped_; }
    int GetDroppedWidth() const { return dropped_width_; }
    CCellEditorComboBoxEdit* GetEditPart() const { return edit_part_; }

    void showPopup() override;

    QString editor_kind_;  // "edit_style" for a free-number row
    QString max_text_;
    QString min_text_;
    QString initial_text_;  // the text when the list first dropped down
    bool completed_ = false;
    bool clamped_ = false;
    bool modified_ = false;
    int row_;
    int column_;
    int max_width_;
    int max_visible_items_;
    int show_drop_down_;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Handlers.
    void OnChar(QChar character);
    void OnKillFocus(QWidget* newFocus);
    void OnChangeSelection();
    void OnDropDown();

private:
    friend class CCellEditorComboBoxEdit;
    bool HasFocusWithin() const;
    bool BelongsToEditor(const QWidget* widget) const;
    void Finish(bool success, bool destroying);

    CTableListCtrl* grid_ = nullptr;
    CCellEditorComboBoxEdit* edit_part_ = nullptr;
    bool right_aligned_ = false;
    int dropped_width_ = 0;
};
