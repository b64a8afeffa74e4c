#pragma once

// Row traits draw what belongs to a whole row of a grid: the row's text and
// background colours, the focus rectangle (around the focus cell when the grid
// has one, around the row otherwise) and, in the themed variant, the
// background behind cell images in selected rows. The grid hands every
// custom-draw stage of a row to its row trait before the cell's column trait.

#include "grid/list_types.h"

#include <cstdint>

class CTableListCtrl;
class CRowTrait;
class CRowTraitText;
class CRowTraitThemed;

class CRowTraitVisitor {
public:
    virtual ~CRowTraitVisitor() = default;
    virtual void Visit(CRowTrait&) {}
    virtual void Visit(CRowTraitText&) {}
    virtual void Visit(CRowTraitThemed&) {}
};

// The interface: draws nothing.
class CRowTrait {
public:
    CRowTrait() = default;
    virtual ~CRowTrait() = default;
    CRowTrait(const CRowTrait&) = delete;
    CRowTrait& operator=(const CRowTrait&) = delete;

    virtual void OnCustomDraw(CTableListCtrl& grid, grid::ListCustomDraw& draw, std::uint32_t& result);
    virtual void Accept(CRowTraitVisitor& visitor);
};

// Row colours, alternating colours and the focus rectangle.
class CRowTraitText : public CRowTrait {
public:
    CRowTraitText() = default;

    void OnCustomDraw(CTableListCtrl& grid, grid::ListCustomDraw& draw, std::uint32_t& result) override;
    void Accept(CRowTraitVisitor& visitor) override;

    virtual bool GetRowTextColor(int row, grid::COLORREF& color);
    virtual bool GetRowBackColor(int row, grid::COLORREF& color);

    void SetRowColor(grid::COLORREF text, grid::COLORREF back) {
        row_text_color_ = text;
        row_back_color_ = back;
    }
    void SetAltRowColor(grid::COLORREF text, grid::COLORREF back) {
        alt_row_text_color_ = text;
        alt_row_back_color_ = back;
    }
    void SetInvertCellSelection(bool invert) { invert_cell_selection_ = invert; }
    bool GetInvertCellSelection() const { return invert_cell_selection_; }

    grid::COLORREF row_text_color_ = grid::kColorUnset;
    grid::COLORREF row_back_color_ = grid::kColorUnset;
    grid::COLORREF alt_row_text_color_ = grid::kColorUnset;  // odd rows (1, 3, 5, ...)
    grid::COLORREF alt_row_back_color_ = grid::kColorUnset;
    bool invert_cell_selection_ = false;

protected:
    // The row's colours into the record: the trait's own, then the grid's.
    void ApplyRowColors(CTableListCtrl& grid, grid::ListCustomDraw& draw, std::uint32_t& result);
};

// Adds the selection background behind cell images.
class CRowTraitThemed : public CRowTraitText {
public:
    CRowTraitThemed() = default;
    ~CRowTraitThemed() override = default;

    void OnCustomDraw(CTableListCtrl& grid, grid::ListCustomDraw& draw, std::uint32_t& result) override;
    void Accept(CRowTraitVisitor& visitor) override;
};
