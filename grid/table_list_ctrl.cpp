// CTableListCtrl: construction and tear-down, window styles, rows and their
// cells, images, and the set-up that the pages run (row trait, visual
// styles, trait columns).

#include "grid/table_list_ctrl.h"
#include "grid/table_list_ctrl_access.h"

#include "grid/cell_editor.h"
#include "grid/column_trait.h"
#include "grid/column_trait_text.h"
#include "grid/grid_item_store.h"
#include "grid/image_list.h"
#include "grid/row_trait.h"
#include "grid/state/column_state_section.h"
#include "grid/table_list_ctrl_internal.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>

using namespace grid;
using namespace grid::detail;

namespace {

// Row height: one line of the window font plus a margin, or an image.
class GridRowDelegate : public QStyledItemDelegate {
public:
    explicit GridRowDelegate(CTableListCtrl* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        int height = QFontMetrics(grid_->font()).height() + 4;
        if (const GridImageList* images = grid_->GetSmallImageList())
            height = std::max(height, images->GetImageSize().height() + 2);
        return QSize(0, height);
    }

private:
    CTableListCtrl* grid_;
};
}  // namespace

QColor grid::ToQColor(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

COLORREF grid::FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

// ---- construction ---------------------------------------------------------------

CTableListCtrl::CTableListCtrl(QWidget* parent)
    : QTreeView(parent),
      default_row_trait_(std::make_unique<CRowTraitText>()),
      items_(new GridItemStore(this)),
      state_images_(std::make_unique<GridImageList>()),
      clock_([] { return std::time(nullptr); }) {
    GRID_UI_THREAD();
    InstallGridAccessibility();
    setModel(items_);
    setItemDelegate(new GridRowDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);

    QHeaderView* head = header();
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(0);
    head->setSectionsClickable(true);
    head->setHighlightSections(false);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    head->setSectionResizeMode(QHeaderView::Interactive);
    head->viewport()->installEventFilter(this);

    connect(head, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (in_header_change_) return;
        int width = size;
        OnHeaderItemChanging(column, width);
        if (width != size) {
            in_header_change_ = true;
            header()->resizeSection(column, width);
            in_header_change_ = false;
        }
    });
    connect(head, &QHeaderView::sectionMoved, this, [this](int column, int oldPosition, int newPosition) {
        if (in_header_move_) return;
        int position = newPosition;
        OnHeaderEndDrag(column, oldPosition, position);
        if (position != newPosition) {
            in_header_move_ = true;
            header()->moveSection(newPosition, position);
            in_header_move_ = false;
        }
    });
    connect(head, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { OnHScroll(); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { OnVScroll(); });

    // The window exists from construction on.
    CTableListCtrl::OnCreateStyle();
    RegisterDropTarget();
}

CTableListCtrl::~CTableListCtrl() {
    CTableListCtrl::OnDestroy();
    // The row trait goes with the grid, the model last.
}

void CTableListCtrl::OnCreateStyle() {
    Q_ASSERT_X((style_ & LVS_REPORT) && !(style_ & LVS_OWNERDRAWFIXED), "CTableListCtrl",
               "the grid needs a report list without fixed owner drawing");
    ModifyStyle(0, LVS_SHOWSELALWAYS);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_HEADERDRAGDROP);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_SUBITEMIMAGES);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_DOUBLEBUFFER);
    EnableVisualStyles(true);
    // Tooltips: the grid answers tooltip events itself (viewportEvent).
}

void CTableListCtrl::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    CloseEditorNow();
    focus_cell_ = -1;
    last_sort_column_ = -1;
    sort_ascending_ = false;
    using_visual_style_ = false;
    empty_text_shown_ = true;
    // The traits go from the last column to the first.
    while (!column_trait_array_.empty()) column_trait_array_.pop_back();
    fonts_created_ = false;
    if (owns_column_config_) delete column_config_;
    column_config_ = nullptr;
    owns_column_config_ = false;
    setAcceptDrops(false);
    drop_target_registered_ = false;
}

void CTableListCtrl::CloseEditorNow() {
    // An editor ends its edit when it is destroyed; it must do so while the
    // grid and its traits are whole. Editors whose close is still pending go
    // with it.
    const auto children = viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (IsCellEditorWidget(child)) delete child;
    }
    cell_editor_ = nullptr;
}

// ---- window -----------------------------------------------------------------------

int CTableListCtrl::GetDlgCtrlID() const { return objectName().toInt(); }

std::uint32_t CTableListCtrl::GetStyle() const { return style_; }

void CTableListCtrl::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
    GRID_UI_THREAD();
    style_ = (style_ & ~remove) | add;
    setSelectionMode((style_ & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
    viewport()->update();
}

std::uint32_t CTableListCtrl::GetExtendedStyle() const { return ex_style_; }

void CTableListCtrl::SetExtendedStyle(std::uint32_t style) {
    GRID_UI_THREAD();
    ex_style_ = style;
    header()->setSectionsMovable((style & LVS_EX_HEADERDRAGDROP) != 0);
    if (style & LVS_EX_CHECKBOXES) UpdateStateImages();
    viewport()->update();
}

void CTableListCtrl::UpdateStateImages() {
    if (state_images_->GetImageCount() > 1) return;
    state_images_->Create(QSize(kStateBoxWidth, kStateBoxWidth));
    for (bool on : {false, true}) {
        QPixmap picture(kStateBoxWidth, kStateBoxWidth);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QStyleOptionButton option;
        option.rect = QRect(1, 1, kStateBoxWidth - 2, kStateBoxWidth - 2);
        option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
        painter.end();
        state_images_->Add(picture);
    }
}

bool CTableListCtrl::HasKeyboardFocus() const { return hasFocus(); }

void CTableListCtrl::DrawFocusRect(QPainter* painter, const QRect& rect) const {
    if (!painter || rect.isEmpty()) return;
    painter->save();
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// ---- items --------------------------------------------------------------------------

QModelIndex CTableListCtrl::IndexOf(int row, int column) const { return items_->ViewIndex(row, column); }

int CTableListCtrl::RowOf(const QModelIndex& index) const {
    return index.isValid() ? items_->ListRowAt(index.row()) : -1;
}

int CTableListCtrl::GetItemCount() const {
    GRID_UI_THREAD();
    return items_->RowCount();
}

int CTableListCtrl::InsertItem(int row, const QString& text) {
    GRID_UI_THREAD();
    if (row < 0) return -1;
    return items_->InsertRow(row, text);
}

bool CTableListCtrl::DeleteItem(int row) {
    GRID_UI_THREAD();
    const bool done = items_->RemoveRow(row);
    if (done) viewport()->update();
    return done;
}

bool CTableListCtrl::DeleteAllItems() {
    GRID_UI_THREAD();
    items_->RemoveAllRows();
    viewport()->update();
    return true;
}

bool CTableListCtrl::SetItemText(int row, int column, const QString& text) {
    GRID_UI_THREAD();
    return items_->SetText(row, column, text);
}

QString CTableListCtrl::GetItemText(int row, int column) const {
    GRID_UI_THREAD();
    return items_->Text(row, column);
}

bool CTableListCtrl::SetItemTextCallback(int row, int column) {
    GRID_UI_THREAD();
    return items_->SetCallback(row, column);
}

bool CTableListCtrl::SetItemData(int row, std::intptr_t data) {
    GRID_UI_THREAD();
    return items_->SetData(row, data);
}

std::intptr_t CTableListCtrl::GetItemData(int row) const {
    GRID_UI_THREAD();
    return items_->Data(row);
}

bool CTableListCtrl::GetCheck(int row) const {
    GRID_UI_THREAD();
    return items_->Checked(row);
}

bool CTableListCtrl::SetCheck(int row, bool checked) {
    GRID_UI_THREAD();
    return items_->SetChecked(row, checked);
}

QRect CTableListCtrl::GetItemRect(int row) const {
    GRID_UI_THREAD();
    if (!items_->IsRow(row)) return {};
    for (int column : GetColumnOrderArray()) {
        if (header()->isSectionHidden(column)) continue;
        const QRect cell = visualRect(IndexOf(row, column));
        if (cell.height() <= 0) continue;
        return QRect(-header()->offset(), cell.top(), header()->length(), cell.height());
    }
    return {};
}

void CTableListCtrl::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* bar = horizontalScrollBar();
    const int x = bar->value();
    QTreeView::scrollTo(index, hint);
    bar->setValue(x);
}

bool CTableListCtrl::EnsureVisible(int row, bool partialOk) {
    GRID_UI_THREAD();
    if (!items_->IsRow(row)) return false;
    if (partialOk && GetItemRect(row).intersects(viewport()->rect())) return true;
    const int column = std::max(GetFirstVisibleColumn(), 0);
    scrollTo(IndexOf(row, column), QAbstractItemView::EnsureVisible);
    return true;
}

// ---- images ----------------------------------------------------------------------------

void CTableListCtrl::SetSmallImageList(GridImageList* images) {
    GRID_UI_THREAD();
    small_images_ = images;
    doItemsLayout();
    viewport()->update();
}

int CTableListCtrl::GetCellImage(int row, int column) const {
    GRID_UI_THREAD();
    return items_->Image(row, column);
}

bool CTableListCtrl::SetCellImage(int row, int column, int image) {
    GRID_UI_THREAD();
    return items_->SetImage(row, column, image);
}

// ---- set-up ---------------------------------------------------------------------------------

int CTableListCtrl::EnableVisualStyles(bool enable) {
    GRID_UI_THREAD();
    // At construction the grid's own answer is the one meant.
    if (!IsThemeEnabled()) {  // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall): called from the constructor on
                              // purpose
        using_visual_style_ = false;
        return 1;
    }
    // The window's theme follows the application style; switching it cannot fail.
    const int result = 0;
    if (enable) {
        using_visual_style_ = true;
        SetExtendedStyle((GetExtendedStyle() | LVS_EX_DOUBLEBUFFER) & ~LVS_EX_GRIDLINES);
    } else {
        if (using_visual_style_) SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES);
        using_visual_style_ = false;
    }
    return result;
}

void CTableListCtrl::SetDefaultRowTrait(std::unique_ptr<CRowTrait> trait) {
    GRID_UI_THREAD();
    if (!trait) return;
    default_row_trait_ = std::move(trait);
    viewport()->update();
}

CRowTrait* CTableListCtrl::GetRowTrait(int) { return default_row_trait_.get(); }

int CTableListCtrl::InsertHiddenLabelColumn() {
    GRID_UI_THREAD();
    auto trait = std::make_unique<CColumnTrait>();
    trait->column_state_.AlwaysHidden = true;
    return InsertColumnTrait(0, QString(), LVCFMT_LEFT, -1, -1, std::move(trait));
}

int CTableListCtrl::InsertColumnTrait(int position, const QString& heading, int format, int width, int subItem,
                                      std::unique_ptr<CColumnTrait> trait) {
    GRID_UI_THREAD();
    const bool hadTrait = trait != nullptr;
    if (trait) {
        if (trait->column_state_.AlwaysHidden) {
            trait->column_state_.Visible = false;
            width = 0;
        }
        position = std::clamp(position, 0, GetColumnCount());
        StoreColumnTrait(position, std::move(trait));
    }
    const int column = InsertColumn(position, heading, format, width, subItem);
    if (column == -1) {
        if (hadTrait) DeleteColumnTrait(position);
        return -1;
    }
    if (CColumnTrait* inserted = GetColumnTrait(column)) inserted->OnInsertColumn(*this, column);
    return column;
}

void CTableListCtrl::StoreColumnTrait(int column, std::unique_ptr<CColumnTrait> trait) {
    column = std::clamp(column, 0, static_cast<int>(column_trait_array_.size()));
    column_trait_array_.insert(column_trait_array_.begin() + column, std::move(trait));
}

void CTableListCtrl::DeleteColumnTrait(int column) {
    if (column < 0 || column >= static_cast<int>(column_trait_array_.size())) return;
    column_trait_array_.erase(column_trait_array_.begin() + column);
}

CColumnTrait* CTableListCtrl::GetColumnTrait(int column) {
    GRID_UI_THREAD();
    if (column < 0 || column >= static_cast<int>(column_trait_array_.size())) return nullptr;
    return column_trait_array_[static_cast<size_t>(column)].get();
}

CColumnTrait* CTableListCtrl::GetCellColumnTrait(int, int column) { return GetColumnTrait(column); }

int CTableListCtrl::GetColumnTraitSize() const { return static_cast<int>(column_trait_array_.size()); }

void CTableListCtrl::SetEmptyMarkupText(const QString& text) {
    GRID_UI_THREAD();
    empty_markup_text_ = text;
    viewport()->update();
}

// The meta-object code of this file's classes and of
// table_list_ctrl_groups.h's, compiled with them.
#include "moc_table_list_ctrl.cpp"         // NOLINT(bugprone-suspicious-include)
#include "moc_table_list_ctrl_groups.cpp"  // NOLINT(bugprone-suspicious-include)
