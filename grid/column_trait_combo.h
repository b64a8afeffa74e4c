#pragma once

// The combo column trait: the value columns that the user edits in place
// (the parameter table's set values, the trace lists' show, Y-scale and
// Y-offset columns). When an edit starts it asks the grid's catalogue what the
// cell may hold: an "edit_style" row gets an editable drop-down box for a free
// number (validated and limited to the row's minimum and maximum when the edit
// ends), a row whose editor kind names a value kind gets a drop-down list of
// that kind's options in the grid's language, and a "read_only" row of the
// parameter table gets no editor.

#include "grid/cell_editor_combo_box.h"
#include "grid/column_trait_image.h"

#include <QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace grid {

// Window and combo-box styles of the editors.
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x0002;
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr std::uint32_t CBS_NOINTEGRALHEIGHT = 0x0400;
// An editable drop-down box and a drop-down list.
inline constexpr std::uint32_t kComboStyleEditable = WS_VSCROLL | CBS_NOINTEGRALHEIGHT | CBS_DROPDOWN;
inline constexpr std::uint32_t kComboStyleList = WS_VSCROLL | CBS_NOINTEGRALHEIGHT | CBS_DROPDOWNLIST;

}  // namespace grid

class CColumnTraitCombo : public CColumnTraitImage {
public:
    using ItemList = std::map<std::intptr_t, QString>;

    CColumnTraitCombo() = default;
    ~CColumnTraitCombo() override;

    using CColumnTraitImage::OnEditBegin;

    // As an image cell's click; with SetOpenOnDoubleClick a double click
    // opens the choice too, unless the double click's first click left it
    // open.
    int OnClickEditStart(CTableListCtrl& grid, int row, int column, QPoint point, bool dblClick) override;
    QWidget* OnEditBegin(CTableListCtrl& grid, int row, int column) override;
    void OnEditEnd() override;
    void Accept(CColumnTraitVisitor& visitor) override;
    // A new, hidden editor over the rectangle; null when it cannot be made.
    virtual CCellEditorComboBox* CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style,
                                              const QRect& rect);

    // Fills the open editor's list with the options of the cell's value kind.
    void LoadList(const ItemList& items, int select, CTableListCtrl& grid, int row, int column);

    void SetStyle(std::uint32_t style) { combo_style_ = style; }
    // A double click opens the choice (the trace lists: their first click
    // on a row only takes the focus there).
    void SetOpenOnDoubleClick(bool open) { open_on_double_click_ = open; }
    std::uint32_t GetStyle() const { return combo_style_; }
    void SetMaxVisibleItems(int items) { max_visible_items_ = items; }
    int GetMaxVisibleItems() const { return max_visible_items_; }
    void SetMaxWidth(int width) { max_width_ = width; }
    int GetMaxWidth() const { return max_width_; }
    void SetShowDropDown(int show) { show_drop_down_ = show; }
    int GetShowDropDown() const { return show_drop_down_; }
    void AddItem(std::intptr_t data, const QString& text) { item_list_.emplace(data, text); }
    void ClearItems() { item_list_.clear(); }

    // The editor of the open edit, or null.
    CCellEditorComboBox* GetEditor() const { return editor_; }

    ItemList item_list_;
    QPointer<CCellEditorComboBox> editor_;  // not owned
    std::uint32_t combo_style_ = grid::kComboStyleEditable;
    bool open_on_double_click_ = false;
    int max_visible_items_ = 12;
    int max_width_ = 200;
    int show_drop_down_ = 1;

private:
    // The model row that the cell's row label names, and the cell's editor kind.
    std::pair<int, std::string> ModelRowAndKind(CTableListCtrl& grid, int row, int column) const;
};
