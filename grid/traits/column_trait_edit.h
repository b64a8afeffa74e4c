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

    void SetStyle(std::uint32_t style) { m_EditStyle = style; }
    std::uint32_t GetStyle() const { return m_EditStyle; }
    void SetLimitText(int length) { m_MaxTextLength = length; }
    int GetLimitText() const { return m_MaxTextLength; }

    std::uint32_t m_EditStyle = grid::WS_BORDER | grid::ES_NOHIDESEL | grid::ES_AUTOHSCROLL;
    int m_MaxTextLength = -1;  // -1: no limit
};

class CColumnTraitMultilineEdit : public CColumnTraitEdit {
public:
    CColumnTraitMultilineEdit();
    ~CColumnTraitMultilineEdit() override;

    void Accept(CColumnTraitVisitor& visitor) override;
    QWidget* CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style, const QRect& rect) override;

    void SetMaxLines(int lines) { m_MaxLines = lines; }
    int GetMaxLines() const { return m_MaxLines; }

    int m_MaxLines = 4;
};
