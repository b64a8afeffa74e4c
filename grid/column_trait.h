#pragma once

// Column traits decide, for one column of a grid, how its cells are drawn, how
// two rows compare when the column is sorted, whether a click or key starts an
// in-place edit and which editor an edit gets. Every list column has exactly
// one trait; the grid owns it. A trait does not know its column index: every
// operation gets it.
//
// CColumnTrait is the plain trait (draws nothing, compares equal, never
// edits); the grid's hidden label column gets one.

#include "grid/list_types.h"

#include <QPoint>
#include <QString>
#include <cstdint>

class QWidget;
class CTableListCtrl;
class CColumnTrait;
class CColumnTraitText;
class CColumnTraitImage;
class CColumnTraitCombo;
class CColumnTraitEdit;
class CColumnTraitMultilineEdit;
class CColumnTraitDateTime;
class CColumnTraitHyperLink;

// What the grid reads and writes of every column.
struct ColumnState {
    bool Visible = true;
    int OrgWidth = 0;      // width remembered while the column is hidden
    int OrgPosition = -1;  // display position remembered while hidden; -1 none
    bool AlwaysHidden = false;
    bool AlwaysVisible = false;
    bool Sortable = true;
    bool Editable = true;
    bool Resizable = true;
    int MinWidth = -1;  // -1: no limit
    int MaxWidth = -1;  // -1: no limit
};

// One handler per trait class; every handler does nothing unless overridden.
class CColumnTraitVisitor {
public:
    virtual ~CColumnTraitVisitor() = default;
    virtual void Visit(CColumnTrait&) {}
    virtual void Visit(CColumnTraitText&) {}
    virtual void Visit(CColumnTraitImage&) {}
    virtual void Visit(CColumnTraitCombo&) {}
    virtual void Visit(CColumnTraitEdit&) {}
    virtual void Visit(CColumnTraitMultilineEdit&) {}
    virtual void Visit(CColumnTraitDateTime&) {}
    virtual void Visit(CColumnTraitHyperLink&) {}
};

// The keyboard starts edits at this point.
inline const QPoint kKeyboardPoint{-1, -1};

class CColumnTrait {
public:
    CColumnTrait() = default;
    virtual ~CColumnTrait() = default;
    CColumnTrait(const CColumnTrait&) = delete;
    CColumnTrait& operator=(const CColumnTrait&) = delete;

    // Called after the grid inserted the trait's column.
    virtual void OnInsertColumn(CTableListCtrl& grid, int column);
    // One stage of the custom drawing of one cell.
    virtual void OnCustomDraw(CTableListCtrl& grid, grid::ListCustomDraw& draw, std::uint32_t& result);
    // 0 the click starts no edit; 1 edit after the list handled the click;
    // 2 edit at once, skipping the list's click handling.
    virtual int OnClickEditStart(CTableListCtrl& grid, int row, int column, QPoint point, bool dblClick);
    // The editor for a cell, or null. The point is in the grid's client
    // coordinates; (-1, -1) when the keyboard started the edit.
    virtual QWidget* OnEditBegin(CTableListCtrl& grid, int row, int column, QPoint point);
    virtual QWidget* OnEditBegin(CTableListCtrl& grid, int row, int column);
    // The edit of a cell of this column has ended.
    virtual void OnEditEnd();
    // Negative, 0 or positive.
    virtual int OnSortRows(const QString& first, const QString& second, bool ascending);
    virtual int OnSortRows(const grid::ListItemRecord& first, const grid::ListItemRecord& second, bool ascending);
    virtual void Accept(CColumnTraitVisitor& visitor);
    virtual bool IsCellReadOnly(CTableListCtrl& grid, int row, int column, QPoint point) const;

    ColumnState& GetColumnState() { return column_state_; }
    const ColumnState& GetColumnState() const { return column_state_; }

    // Public to the grid and to the code that sets up the columns.
    ColumnState column_state_;
};

// Delivers the end of a cell edit: the grid's end-of-edit handler stores it
// first, then the grid's parent is told. Shared by the image trait and every
// editor. The answer is the grid's: true when the edit was accepted.
bool SendEndLabelEdit(CTableListCtrl& grid, int row, int column, grid::ListItemRecord& record);
