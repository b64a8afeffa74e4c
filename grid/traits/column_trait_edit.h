#pragma once

// The edit column trait: a cell's text is edited in place in a single-line
// edit box (CCellEditorText). The multi-line edit trait uses a box that grows
// by whole lines.

#include "grid/column_trait_image.h"
#include "grid/traits/edit_styles.h"

#include <cstdint>

class CColumnTraitEdit : public CColumnTraitImage {
public:
    CColumnTraitEdit() = default;
    ~CColumnTraitEdit() override;

    using CColumnTraitImage::OnEditBegin;

    QWidget* OnEditBegin(CTableListCtrl& grid, int row, int column) override;
    void Accept(CColumnTraitVisitor& visitor) override;
    // A new, hidden editor over the rectangle; null when it cannot be made.
    virtual QWidget* CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style, const QRect& rect);

    void SetStyle(std::uint32_t style) { edit_style_ = style; }
    std::uint32_t GetStyle() const { return edit_style_; }
    void SetLimitText(int length) { max_text_length_ = length; }
    int GetLimitText() const { return max_text_length_; }

    std::uint32_t edit_style_ = grid::WS_BORDER | grid::ES_NOHIDESEL | grid::ES_AUTOHSCROLL;
    int max_text_length_ = -1;  // -1: no limit
};

class CColumnTraitMultilineEdit : public CColumnTraitEdit {
public:
    CColumnTraitMultilineEdit();
    ~CColumnTraitMultilineEdit() override;

    void Accept(CColumnTraitVisitor& visitor) override;
    QWidget* CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style, const QRect& rect) override;

    void SetMaxLines(int lines) { max_lines_ = lines; }
    int GetMaxLines() const { return max_lines_; }

    int max_lines_ = 4;
};
