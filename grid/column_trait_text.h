#pragma once

// The text column trait: per-column text and background colours, per-cell
// fonts through the grid's display hooks, text and numeric comparison, and the
// edit rectangle that every editor is placed in. Every column inserted without
// a trait gets one.

#include "grid/column_trait.h"

#include <QFont>
#include <QRect>
#include <optional>

class CColumnTraitText : public CColumnTrait {
public:
    CColumnTraitText() = default;

    using CColumnTrait::OnEditBegin;
    using CColumnTrait::OnSortRows;

    void OnCustomDraw(CTableListCtrl& grid, grid::ListCustomDraw& draw, std::uint32_t& result) override;
    int OnSortRows(const QString& first, const QString& second, bool ascending) override;
    void Accept(CColumnTraitVisitor& visitor) override;

    // The trait's own font for a cell; true when it filled the description.
    virtual bool OnCellFont(grid::ListCustomDraw& draw, QFont& font);
    virtual bool GetCellTextColor(grid::ListCustomDraw& draw, grid::COLORREF& color);
    virtual bool GetCellBackColor(grid::ListCustomDraw& draw, grid::COLORREF& color);
    // Height of one line of the grid's cell font.
    virtual int GetCellFontHeight(CTableListCtrl& grid);
    // The rectangle, in the grid's client coordinates, that an editor covers.
    virtual QRect GetCellEditRect(CTableListCtrl& grid, int row, int column);

    void SetSortFormatNumber(bool number) { sort_format_number_ = number; }

    std::optional<QFont> previous_font_;  // set between a cell's pre-paint and post-paint only
    grid::COLORREF saved_text_color_ = grid::kColorUnset;
    grid::COLORREF saved_back_color_ = grid::kColorUnset;
    grid::COLORREF text_color_ = grid::kColorUnset;
    grid::COLORREF back_color_ = grid::kColorUnset;
    bool sort_format_number_ = false;
};
