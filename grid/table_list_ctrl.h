#pragma once

// CTableListCtrl: the table control of the program. A report list whose
// columns are governed by column traits and whose rows are drawn by a row
// trait, with a focus cell inside the focus row, type-ahead search, tooltips
// and in-place cell editing.
//
// Every grid carries its own ParamTableModel (and with it a complete copy of
// the parameter catalogue). The pages copy the model's texts into the list;
// the list stores every cell text itself. The grid reads the model for one
// thing while drawing, the row state of a row in parameter mode (changed rows
// get their own colours), and writes that row state when a cell edit ends.
// List row i is model row i: the pages insert one list row per model row in
// model order.
//
// List column 0 is a hidden label column; model column c is list column c + 1.
//
// Threads: every call is made on the user-interface thread; the grid asserts
// it. Code on other threads reaches the grid through platform::RunOnUiThread.

#include "grid/column_trait.h"
#include "grid/list_types.h"
#include "grid/row_trait.h"
#include "params/param_table_model.h"

#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CColumnStateSection;
class GridImageList;
class GridItemStore;
class QDrag;
class QHeaderView;
class QMenu;
class QMimeData;
class QTimer;

class CTableListCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CTableListCtrl(QWidget* parent = nullptr);
    ~CTableListCtrl() override;

    // The grid's table model.
    ParamTableModel& GetModel() { return model_; }
    const ParamTableModel& GetModel() const { return model_; }

    // ---- window ---------------------------------------------------------------
    // The control identifier: the object name read as a number (0 when none).
    int GetDlgCtrlID() const;
    std::uint32_t GetStyle() const;
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);
    std::uint32_t GetExtendedStyle() const;
    void SetExtendedStyle(std::uint32_t style);
    bool HasKeyboardFocus() const;
    // A dotted focus rectangle.
    void DrawFocusRect(QPainter* painter, const QRect& rect) const;

    // ---- items ----------------------------------------------------------------
    int GetItemCount() const;
    // Inserts a row (the position is clamped to the end); the new row's index.
    int InsertItem(int row, const QString& text);
    bool DeleteItem(int row);
    bool DeleteAllItems();
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    // Marks a cell whose text the display hooks give.
    bool SetItemTextCallback(int row, int column);
    bool SetItemData(int row, std::intptr_t data);
    std::intptr_t GetItemData(int row) const;
    bool GetCheck(int row) const;
    bool SetCheck(int row, bool checked);
    // The row's rectangle in client coordinates (empty for no such row).
    QRect GetItemRect(int row) const;
    // The row marked as hot (the row under a drag); -1 none.
    int GetHotItem() const { return hot_item_; }
    void SetHotItem(int row);
    // The row's item states that the drag marking sets (LVIS_FOCUSED, LVIS_DROPHILITED).
    std::uint32_t GetDragMarks(int row) const;
    bool EnsureVisible(int row, bool partialOk);
    // Scrolls rows into view vertically only; columns scroll on request
    // (EnsureColumnVisible), so moving the focus row keeps the focus cell in sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint = QAbstractItemView::EnsureVisible) override;

    // ---- columns (the list's own) ---------------------------------------------
    int InsertColumn(int position, const QString& heading, int format = grid::LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    bool DeleteColumn(int column);
    // LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER size to the content.
    bool SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    int GetColumnCount() const;
    int GetColumnData(int column) const;
    int GetColumnOrder(int column) const;
    QString GetColumnHeading(int column) const;
    int GetColumnFormat(int column) const;
    // Columns in display order.
    std::vector<int> GetColumnOrderArray() const;
    bool SetColumnOrderArray(const std::vector<int>& order);

    // ---- images ----------------------------------------------------------------
    // The small image list is not owned.
    void SetSmallImageList(GridImageList* images);
    GridImageList* GetSmallImageList() const { return small_images_; }
    // The check-box pictures (empty, ticked) once check boxes were shown.
    const GridImageList& GetStateImageList() const { return *state_images_; }
    int GetCellImage(int row, int column) const;
    bool SetCellImage(int row, int column, int image);

    // ---- set-up -----------------------------------------------------------------
    // 0 on success; 1 when themes are not available.
    int EnableVisualStyles(bool enable);
    bool UsingVisualStyle() const { return using_visual_style_; }
    // The grid owns the row trait installed here and deletes the one it replaces.
    void SetDefaultRowTrait(std::unique_ptr<CRowTrait> trait);
    virtual CRowTrait* GetRowTrait(int row);
    // Column 0, always hidden, holding each row's label.
    virtual int InsertHiddenLabelColumn();
    // Inserts a column with its trait (null: a text trait). The grid owns the
    // trait from now on. The new column's index, or -1.
    virtual int InsertColumnTrait(int position, const QString& heading, int format, int width, int subItem,
                                  std::unique_ptr<CColumnTrait> trait);
    virtual CColumnTrait* GetColumnTrait(int column);
    virtual CColumnTrait* GetCellColumnTrait(int row, int column);
    virtual int GetColumnTraitSize() const;
    void SetEmptyMarkupText(const QString& text);
    QString GetEmptyMarkupText() const { return empty_markup_text_; }

    // ---- rows, focus and selection ----------------------------------------------
    int GetFocusRow() const;
    // Moves the focus to the row without scrolling the list, now or when it
    // is next shown; a caller that wants the row in view calls EnsureVisible.
    void SetFocusRow(int row);
    bool IsRowSelected(int row) const;
    // Row -1: every row.
    void SelectRow(int row, bool select);
    int GetFocusCell() const { return focus_cell_; }
    virtual void SetFocusCell(int column, bool redraw = false);
    // Row under a client point (-1 unless on an item) and the column.
    int CellHitTest(const QPoint& point, int& row, int& column, std::uint32_t* flags = nullptr) const;
    bool GetCellRect(int row, int column, int code, QRect& rect) const;
    bool IsCellEditorOpen() const { return cell_editor_ != nullptr; }
    QWidget* GetCellEditor() const { return cell_editor_; }
    bool IsCellCallback(int row, int column) const;

    // ---- fonts --------------------------------------------------------------------
    virtual QFont GetCellFont() const;
    virtual void SetCellMargin(double margin);

    // ---- columns and their states ------------------------------------------------
    virtual bool EnsureColumnVisible(int column, bool partialOk);
    // Column -1: every column.
    virtual void SetColumnWidthAuto(int column = -1, bool includeHeader = false);
    virtual bool IsColumnVisible(int column);
    virtual bool IsColumnResizable(int column);
    virtual bool IsColumnAlwaysVisible(int column);
    virtual bool IsColumnAlwaysHidden(int column);
    virtual int GetFirstVisibleColumn();
    virtual void StoreColumnTrait(int column, std::unique_ptr<CColumnTrait> trait);
    virtual void DeleteColumnTrait(int column);

    // ---- editing --------------------------------------------------------------------
    virtual QWidget* EditCell(int row, int column, QPoint point);
    virtual QWidget* EditCell(int row, int column);

    // ---- sorting (table_list_ctrl_sort.cpp) -----------------------------------------
    // A heading click: sorts by the column's trait, ascending first, and shows the arrow.
    virtual bool OnColumnClick(int column);
    virtual bool SortColumn(int column, bool ascending);
    // Column -1 clears every arrow.
    virtual void SetSortArrow(int column, bool ascending);
    int GetSortArrowColumn() const { return sort_arrow_column_; }
    bool GetSortArrowAscending() const { return sort_arrow_ascending_; }
    int GetLastSortColumn() const { return last_sort_column_; }
    bool GetSortAscending() const { return sort_ascending_; }

    // ---- clipboard (table_list_ctrl_clipboard.cpp) -----------------------------------
    // Row -1: the heading.
    virtual bool GetCellTextForCopy(int row, int column, QString& text);
    // Visible cells in display order, tab-separated; row -1: the headings.
    virtual bool GetRowTextForCopy(int row, QString& text);
    virtual bool GetSelectionTextForCopy(QString& text, bool withHeadings);
    virtual bool GetSelectionTextForDrag(QString& text);

    // ---- context menus (table_list_ctrl_menus.cpp) -------------------------------------
    // The screen point (-1, -1) comes from the keyboard.
    virtual void OnContextMenu(QWidget* window, QPoint point);
    virtual void OnContextMenuKeyboard(QWidget* window, QPoint point);
    virtual void OnContextMenuGrid(QWidget* window, QPoint point);
    virtual void OnContextMenuCell(QWidget* window, QPoint point, int row, int column);
    virtual void OnContextMenuHeader(QWidget* window, QPoint point, int column);
    virtual bool ShowColumn(int column, bool show);
    virtual bool HasColumnEditor(int column, QString& title);
    virtual void OpenColumnEditor(int column);
    virtual bool HasColumnPicker(QString& title);
    virtual void OpenColumnPicker();
    virtual bool HasColumnsReset(QString& title);
    virtual void ResetColumnsDefault();
    virtual void GetColumnProfiles(QString& active, QStringList& profiles, QString& title);
    virtual void SwitchColumnProfile(const QString& profile);
    // The ids of the column menu's parts; the grouped grid shifts them.
    struct ColumnMenuIds {
        int editor = 1;
        int picker = 2;
        int reset = 3;
        int columnBase = 4;   // + column
        int profileBase = 5;  // + column count + profile index
    };
    void AppendColumnMenu(QMenu& menu, int column, const ColumnMenuIds& ids, QStringList& profiles);
    // True when the id was one of the column menu's.
    bool RunColumnMenuChoice(int chosen, int column, const ColumnMenuIds& ids, const QStringList& profiles);
    // Pops up `menu` (made with new; the grid owns it from now on) at a screen
    // point and returns at once. When an item is chosen, `then` runs with its
    // id, provided the grid still exists; nothing runs when the menu is
    // dismissed or has no items.
    void TrackMenu(QMenu* menu, QPoint point, std::function<void(int chosen)> then);
    // Tests: chooses from a menu in place of a person; the chosen action's
    // id, 0 for none. It answers before TrackMenu returns.
    using MenuTracker = std::function<int(QMenu& menu, QPoint point)>;
    void SetMenuTracker(MenuTracker tracker) { menu_tracker_ = std::move(tracker); }

    // ---- column state (table_list_ctrl_state.cpp) --------------------------------------
    // Installs a store (owned: the grid deletes it) and restores the layout from it.
    void SetupColumnConfig(CColumnStateSection* store, bool owned);
    CColumnStateSection* GetColumnStateStore() const { return column_config_; }
    virtual void LoadState(CColumnStateSection& store);
    virtual void SaveState(CColumnStateSection& store);
    virtual void LoadColumnWidth(int position, int column, CColumnStateSection& store);
    virtual void SaveColumnWidth(int position, int column, CColumnStateSection& store);
    virtual void SaveStateOnColumnShow();
    virtual void SaveStateOnColumnResize();
    virtual void SaveStateOnKillFocus();

    // ---- drag and drop (table_list_ctrl_drag.cpp) ------------------------------------------
    bool RegisterDropTarget();
    virtual Qt::DropAction OnDragEnter(const QMimeData* data, QPoint point);
    virtual Qt::DropAction OnDragOver(const QMimeData* data, QPoint point);
    virtual bool OnDrop(const QMimeData* data, Qt::DropAction action, QPoint point);
    virtual void OnDragLeave();
    virtual bool OnDropSelf(const QMimeData* data, Qt::DropAction action, QPoint point);
    // Nothing from outside is accepted.
    virtual bool OnDropExternal(const QMimeData* data, Qt::DropAction action, QPoint point);
    // Moves the selected rows next to the drop row (-1: after the last row).
    virtual bool MoveSelectedRows(int dropRow);
    virtual void OnDisplayDragOverRow(int row);
    // Drags the selected rows as text.
    virtual void OnBeginDrag();
    virtual Qt::DropAction DoDragDrop(Qt::DropActions actions);
    // Runs a drag to its end; the default is the drag's own loop.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;
    void SetDragRunner(DragRunner runner) { drag_runner_ = std::move(runner); }
    // A drag started in this grid is running.
    bool IsDragSourceSelf() const { return source_is_self_; }
    bool IsDragInside() const { return drag_inside_; }

    // ---- display hooks: false (not handled) unless a derived class answers ---------
    virtual bool FillDisplayInfo(int row, int column, std::uint32_t mask, QString& text, int& image);
    virtual bool OnDisplayCellText(int row, int column, QString& text);
    virtual bool OnDisplayCellImage(int row, int column, int& image);
    virtual bool OnDisplayCellTooltip(int row, int column, QString& text);
    virtual bool OnDisplayCellTooltip(const QPoint& point);
    virtual bool OnDisplayHeaderTooltip(int column, QString& text);
    virtual bool OnDisplayCellColor(int row, int column, grid::COLORREF& text, grid::COLORREF& back);
    virtual bool OnDisplayCellColor(grid::ListCustomDraw& draw);
    virtual bool OnDisplayCellFont(int row, int column, QFont& font);
    virtual bool OnDisplayCellFont(grid::ListCustomDraw& draw, QFont& font);
    // Parameter mode: changed rows ("highlight") in their own colours, others
    // black on white. Always false, also when it wrote colours.
    virtual bool OnDisplayRowColor(int row, grid::COLORREF& text, grid::COLORREF& back);
    virtual bool OnDisplayRowFont(int row, QFont& font);

    // ---- searching -------------------------------------------------------------------
    virtual bool OnOwnerDataDisplayCheckbox(int row);
    virtual void OnOwnerDataToggleCheckBox(int row, bool checked);
    // First row from start (wrapping to the top) whose cell in the column
    // starts with the text, ignoring case; -1 for none.
    virtual int OnKeyboardSearch(int column, int start, const QString& text);
    virtual void MoveFocusCell(bool right);

    // ---- traits and editing -------------------------------------------------------
    virtual void OnRowTraitCustomDraw(int row, grid::ListCustomDraw& draw, std::uint32_t& result);
    virtual void OnCellTraitCustomDraw(int row, int column, grid::ListCustomDraw& draw, std::uint32_t& result);
    // 0 no edit, 1 edit after the list's click handling, 2 edit at once.
    virtual int OnClickEditStart(int row, int column, QPoint point, bool dblClick);
    virtual QWidget* OnEditBegin(int row, int column, QPoint point);
    virtual QWidget* OnEditBegin(int row, int column);
    virtual bool OnEditComplete(int row, int column, QWidget* editor, grid::ListItemRecord* record);

    // ---- copying -----------------------------------------------------------------------
    virtual void OnCopyToClipboard();

    // ---- notifications ------------------------------------------------------------------
    // Hands an editing notification to the grid's own handler first and then,
    // unless that consumed it, to the parent (the signals below). For the
    // begin notification: true when the edit is refused. For the end
    // notification: true when the edit was accepted.
    bool NotifyParent(grid::ListDisplayInfo& info);

    // Type-ahead reads calendar time in whole seconds from this clock.
    void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

signals:
    // The parent sets *cancel to refuse the edit.
    void beginLabelEdit(const grid::ListDisplayInfo& info, bool* cancel);
    void endLabelEdit(const grid::ListDisplayInfo& info);

protected:
    // ---- handlers ---------------------------------------------------------------------
    virtual void OnCreateStyle();
    virtual void OnCustomDraw(grid::ListCustomDraw& draw, std::uint32_t& result);
    // True cancels the edit (and consumes the notification).
    virtual bool OnBeginLabelEdit(grid::ListDisplayInfo& info);
    // Stores an edited value; result 1 when accepted. Answers false so the
    // parent is told as well.
    virtual bool OnEndCellEdit(grid::ListDisplayInfo& info, int& result);
    virtual int HandleInsertColumn(int position, const QString& heading, int format, int width, int subItem);
    virtual bool HandleDeleteColumn(int column);
    // False: the width is refused.
    virtual bool OnSetColumnWidth(int column, int width);
    // True: the resize is refused.
    virtual bool OnHeaderBeginResize(int column);
    virtual void OnHeaderItemChanging(int column, int& width);
    virtual void OnHeaderEndResize(int column, int& width);
    virtual void OnHeaderDividerDblClick(int column);
    virtual bool OnHeaderBeginDrag(int column);
    // A column moved in the header from one display position to another;
    // the position may be raised.
    virtual void OnHeaderEndDrag(int column, int oldPosition, int& newPosition);
    // False: the list's own key handling does not run.
    virtual bool OnKeyDown(QKeyEvent* event);
    virtual void OnChar(QKeyEvent* event);
    virtual void OnLButtonDown(QMouseEvent* event);
    virtual void OnRButtonDown(QMouseEvent* event);
    virtual void OnLButtonDblClk(QMouseEvent* event);
    virtual void OnHScroll();
    virtual void OnVScroll();
    virtual void OnPaint(QPaintEvent* event);
    virtual void OnSetFocus(QFocusEvent* event);
    virtual void OnKillFocus(QWidget* newFocus);
    virtual void OnSetFont();
    virtual bool OnToolTip(QHelpEvent* event);
    virtual bool OnHeaderToolTip(QHelpEvent* event);
    virtual void OnDestroy();

    // Theme services of the window system; the grid asks them at creation
    // and on every visual-style change.
    virtual bool IsThemeEnabled() const { return true; }

    // The list's own behaviour, which the handlers above fall back on.
    void ListKeyDown(QKeyEvent* event);
    void ListChar(QKeyEvent* event);
    void ListLButtonDown(QMouseEvent* event);

    // Qt's side.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool focusNextPrevChild(bool next) override;

    // Tells the accessibility interface that the focus is on the cell (row,
    // column) when the grid has the keyboard focus (table_list_ctrl_accessible.cpp).
    void AnnounceFocusCell(int row, int column);
    // The same once the events of the focus change that is under way are
    // out: Qt tells a screen reader of the grid's own focus after its focus
    // handler, and the reader speaks the last focus it heard.
    void AnnounceFocusCellSoon();
    // What names an open cell editor to a screen reader: the column's heading
    // and the row's name (table_list_ctrl_edit.cpp).
    QString CellEditorName(int row, int column) const;
    QString RowNameForReader(int row) const;
    // Speaks the value that an edit left in the cell, and whether the editor
    // put the row's limit in place of the number typed.
    void AnnounceEditResult(int row, int column, bool clamped);

    GridItemStore& Items() const { return *items_; }
    // The view's index of a cell (invalid when its row is not shown) and the
    // list row of a view index (-1 for a group header row).
    QModelIndex IndexOf(int row, int column) const;
    int RowOf(const QModelIndex& index) const;
    // The row order as the list's sort leaves it, from a comparator of list rows.
    bool SortRowsBy(const std::function<int(int, int)>& compare);
    void SetSortState(int column, bool ascending) {
        last_sort_column_ = column;
        sort_ascending_ = ascending;
    }

private:
    void DrawRowStages(QPainter* painter, int row);
    void DrawCellDefault(QPainter* painter, const grid::ListCustomDraw& draw, int row, int column);
    void ApplyColumnWidth(int column, int width);
    int ContentWidth(int column, bool includeHeader) const;
    int ColumnLeft(int column) const;
    int HeaderHandleAt(const QPoint& point) const;
    void DragAutoScroll();
    void UpdateStateImages();
    void CloseEditorNow();

    // The model comes first: built before, destroyed after everything else of the grid.
    ParamTableModel model_;
    std::vector<std::unique_ptr<CColumnTrait>> column_trait_array_;
    std::unique_ptr<CRowTrait> default_row_trait_;
    int focus_cell_ = -1;
    int last_sort_column_ = -1;
    bool sort_ascending_ = false;
    QPointer<QWidget> cell_editor_;
    struct KeyboardSearch {
        QString SearchText;
        std::time_t LastKeyTime = 0;
        int LastSearchColumn = -1;
        int LastSearchRow = -1;
        int RepeatCount = 0;
    } keyboard_search_;
    bool fonts_created_ = false;
    QFont grid_font_;
    QFont cell_font_;
    double margin_ = 1.0;
    bool using_visual_style_ = false;
    QString empty_markup_text_ = QStringLiteral("There are no items to show in this view.");
    bool empty_text_shown_ = true;
    int tool_tip_max_width_ = 32767;

    GridItemStore* items_ = nullptr;
    std::uint32_t style_ = grid::LVS_REPORT;
    std::uint32_t ex_style_ = 0;
    GridImageList* small_images_ = nullptr;
    std::unique_ptr<GridImageList> state_images_;
    std::function<std::time_t()> clock_;
    std::optional<Qt::KeyboardModifiers> event_modifiers_;  // while a mouse event is handled
    int resizing_column_ = -1;
    bool in_header_change_ = false;
    bool in_header_move_ = false;
    bool destroyed_ = false;

    int sort_arrow_column_ = -1;
    bool sort_arrow_ascending_ = false;
    MenuTracker menu_tracker_;
    CColumnStateSection* column_config_ = nullptr;
    bool owns_column_config_ = false;
    bool drop_target_registered_ = false;
    bool source_is_self_ = false;
    bool drag_inside_ = false;
    int hot_item_ = -1;
    std::vector<std::uint32_t> drag_marks_;  // per row while a drag marks one
    DragRunner drag_runner_;
    QTimer* drag_scroll_timer_ = nullptr;
    QPoint drag_point_;
};
