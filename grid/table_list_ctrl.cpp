#include "grid/table_list_ctrl.h"

#include "grid/cell_editor.h"
#include "grid/column_trait.h"
#include "grid/column_trait_text.h"
#include "grid/grid_item_store.h"
#include "grid/image_list.h"
#include "grid/row_trait.h"
#include "platform/qt/ui_call.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

using namespace grid;

// Every grid call belongs to the user-interface thread.
#define GRID_UI_THREAD() \
    Q_ASSERT_X(platform::IsUiThread(), "CTableListCtrl", "grid used outside the user-interface thread")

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

constexpr int kTextPadding = 6;
constexpr int kLabelTextPadding = 2;
constexpr int kStateBoxWidth = 16;
constexpr int kTooltipChars = 79;

}  // namespace

QColor grid::ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

COLORREF grid::FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

// ---- construction ---------------------------------------------------------------

CTableListCtrl::CTableListCtrl(QWidget* parent)
    : QTreeView(parent),
      m_DefaultRowTrait(std::make_unique<CRowTraitText>()),
      m_Items(new GridItemStore(this)),
      m_StateImages(std::make_unique<GridImageList>()),
      m_Clock([] { return std::time(nullptr); }) {
    GRID_UI_THREAD();
    setModel(m_Items);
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
        if (m_InHeaderChange) return;
        int width = size;
        OnHeaderItemChanging(column, width);
        if (width != size) {
            m_InHeaderChange = true;
            header()->resizeSection(column, width);
            m_InHeaderChange = false;
        }
    });
    connect(head, &QHeaderView::sectionMoved, this, [this](int column, int oldPosition, int newPosition) {
        if (m_InHeaderMove) return;
        int position = newPosition;
        OnHeaderEndDrag(column, oldPosition, position);
        if (position != newPosition) {
            m_InHeaderMove = true;
            header()->moveSection(newPosition, position);
            m_InHeaderMove = false;
        }
    });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { OnHScroll(); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { OnVScroll(); });

    // The window exists from construction on.
    CTableListCtrl::OnCreateStyle();
}

CTableListCtrl::~CTableListCtrl() {
    CTableListCtrl::OnDestroy();
    // The row trait goes with the grid, the model last.
}

void CTableListCtrl::OnCreateStyle() {
    Q_ASSERT_X((m_Style & LVS_REPORT) && !(m_Style & LVS_OWNERDRAWFIXED), "CTableListCtrl",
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
    if (m_Destroyed) return;
    m_Destroyed = true;
    CloseEditorNow();
    m_FocusCell = -1;
    m_LastSortColumn = -1;
    m_SortAscending = false;
    m_UsingVisualStyle = false;
    m_EmptyTextShown = true;
    for (int column = static_cast<int>(m_ColumnTraitArray.size()) - 1; column >= 0; --column) DeleteColumnTrait(column);
    m_FontsCreated = false;
}

void CTableListCtrl::CloseEditorNow() {
    // An editor ends its edit when it is destroyed; it must do so while the
    // grid and its traits are whole. Editors whose close is still pending go
    // with it.
    const auto children = viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (IsCellEditorWidget(child)) delete child;
    }
    m_CellEditor = nullptr;
}

// ---- window -----------------------------------------------------------------------

int CTableListCtrl::GetDlgCtrlID() const { return objectName().toInt(); }

std::uint32_t CTableListCtrl::GetStyle() const { return m_Style; }

void CTableListCtrl::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
    GRID_UI_THREAD();
    m_Style = (m_Style & ~remove) | add;
    setSelectionMode((m_Style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                               : QAbstractItemView::ExtendedSelection);
    viewport()->update();
}

std::uint32_t CTableListCtrl::GetExtendedStyle() const { return m_ExStyle; }

void CTableListCtrl::SetExtendedStyle(std::uint32_t style) {
    GRID_UI_THREAD();
    m_ExStyle = style;
    header()->setSectionsMovable((style & LVS_EX_HEADERDRAGDROP) != 0);
    if (style & LVS_EX_CHECKBOXES) UpdateStateImages();
    viewport()->update();
}

void CTableListCtrl::UpdateStateImages() {
    if (m_StateImages->GetImageCount() > 1) return;
    m_StateImages->Create(QSize(kStateBoxWidth, kStateBoxWidth));
    for (bool on : {false, true}) {
        QPixmap picture(kStateBoxWidth, kStateBoxWidth);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QStyleOptionButton option;
        option.rect = QRect(1, 1, kStateBoxWidth - 2, kStateBoxWidth - 2);
        option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
        painter.end();
        m_StateImages->Add(picture);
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

QModelIndex CTableListCtrl::IndexOf(int row, int column) const { return m_Items->index(row, column); }

int CTableListCtrl::RowOf(const QModelIndex& index) const { return index.isValid() ? index.row() : -1; }

int CTableListCtrl::GetItemCount() const {
    GRID_UI_THREAD();
    return m_Items->RowCount();
}

int CTableListCtrl::InsertItem(int row, const QString& text) {
    GRID_UI_THREAD();
    if (row < 0) return -1;
    return m_Items->InsertRow(row, text);
}

bool CTableListCtrl::DeleteItem(int row) {
    GRID_UI_THREAD();
    const bool done = m_Items->RemoveRow(row);
    if (done) viewport()->update();
    return done;
}

bool CTableListCtrl::DeleteAllItems() {
    GRID_UI_THREAD();
    m_Items->RemoveAllRows();
    viewport()->update();
    return true;
}

bool CTableListCtrl::SetItemText(int row, int column, const QString& text) {
    GRID_UI_THREAD();
    return m_Items->SetText(row, column, text);
}

QString CTableListCtrl::GetItemText(int row, int column) const {
    GRID_UI_THREAD();
    return m_Items->Text(row, column);
}

bool CTableListCtrl::SetItemTextCallback(int row, int column) {
    GRID_UI_THREAD();
    return m_Items->SetCallback(row, column);
}

bool CTableListCtrl::SetItemData(int row, std::intptr_t data) {
    GRID_UI_THREAD();
    return m_Items->SetData(row, data);
}

std::intptr_t CTableListCtrl::GetItemData(int row) const {
    GRID_UI_THREAD();
    return m_Items->Data(row);
}

bool CTableListCtrl::GetCheck(int row) const {
    GRID_UI_THREAD();
    return m_Items->Checked(row);
}

bool CTableListCtrl::SetCheck(int row, bool checked) {
    GRID_UI_THREAD();
    return m_Items->SetChecked(row, checked);
}

QRect CTableListCtrl::GetItemRect(int row) const {
    GRID_UI_THREAD();
    if (!m_Items->IsRow(row)) return {};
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
    if (!m_Items->IsRow(row)) return false;
    if (partialOk && GetItemRect(row).intersects(viewport()->rect())) return true;
    const int column = std::max(GetFirstVisibleColumn(), 0);
    scrollTo(IndexOf(row, column), QAbstractItemView::EnsureVisible);
    return true;
}

// ---- columns (the list's own) --------------------------------------------------------

int CTableListCtrl::InsertColumn(int position, const QString& heading, int format, int width, int subItem) {
    GRID_UI_THREAD();
    return HandleInsertColumn(position, heading, format, width, subItem);
}

int CTableListCtrl::HandleInsertColumn(int position, const QString& heading, int format, int width, int subItem) {
    if (position < 0) return -1;
    const int column = std::min(position, m_Items->ColumnCount());
    GridItemStore::Column info;
    info.heading = heading;
    info.format = format;
    info.subItem = subItem >= 0 ? subItem : column;
    if (!m_Items->InsertColumnAt(column, info)) return -1;
    m_InHeaderChange = true;
    ApplyColumnWidth(column, width >= 0 ? width : header()->defaultSectionSize());
    m_InHeaderChange = false;
    // A column inserted without a trait gets a text trait.
    if (static_cast<int>(m_ColumnTraitArray.size()) < m_Items->ColumnCount())
        StoreColumnTrait(column, std::make_unique<CColumnTraitText>());
    return column;
}

bool CTableListCtrl::DeleteColumn(int column) {
    GRID_UI_THREAD();
    return HandleDeleteColumn(column);
}

bool CTableListCtrl::HandleDeleteColumn(int column) {
    if (!m_Items->RemoveColumnAt(column)) return false;
    DeleteColumnTrait(column);
    return true;
}

bool CTableListCtrl::SetColumnWidth(int column, int width) {
    GRID_UI_THREAD();
    if (!m_Items->IsColumn(column)) return false;
    if (!OnSetColumnWidth(column, width)) return false;
    int size = width;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        size = ContentWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
    if (size < 0) return false;
    OnHeaderItemChanging(column, size);
    m_InHeaderChange = true;
    ApplyColumnWidth(column, size);
    m_InHeaderChange = false;
    return true;
}

bool CTableListCtrl::OnSetColumnWidth(int column, int width) {
    if (!IsColumnResizable(column)) return false;
    if (!IsColumnVisible(column) && width != 0) return false;
    SaveStateOnColumnResize();
    return true;
}

void CTableListCtrl::ApplyColumnWidth(int column, int width) {
    // A column of width 0 is a hidden header section: it takes no room and no clicks.
    if (width <= 0) {
        header()->setSectionHidden(column, true);
        return;
    }
    if (header()->isSectionHidden(column)) header()->setSectionHidden(column, false);
    header()->resizeSection(column, width);
}

int CTableListCtrl::GetColumnWidth(int column) const {
    GRID_UI_THREAD();
    if (!m_Items->IsColumn(column) || header()->isSectionHidden(column)) return 0;
    return header()->sectionSize(column);
}

int CTableListCtrl::ContentWidth(int column, bool includeHeader) const {
    const QFontMetrics metrics(font());
    const int padding = 2 * kTextPadding;
    int width = 0;
    for (int row = 0; row < m_Items->RowCount(); ++row) {
        int cell = metrics.horizontalAdvance(m_Items->Text(row, column)) + padding;
        if (m_SmallImages && m_Items->Image(row, column) != -1 && (column == 0 || (m_ExStyle & LVS_EX_SUBITEMIMAGES)))
            cell += m_SmallImages->GetImageSize().width();
        width = std::max(width, cell);
    }
    if (includeHeader) {
        const QFontMetrics headerMetrics(header()->font());
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
        width = std::max(width, headerMetrics.horizontalAdvance(m_Items->ColumnInfo(column).heading) + 4 * margin);
    }
    return width;
}

int CTableListCtrl::GetColumnCount() const {
    GRID_UI_THREAD();
    return m_Items->ColumnCount();
}

int CTableListCtrl::GetColumnData(int column) const {
    GRID_UI_THREAD();
    return m_Items->IsColumn(column) ? m_Items->ColumnInfo(column).subItem : -1;
}

int CTableListCtrl::GetColumnOrder(int column) const {
    GRID_UI_THREAD();
    return m_Items->IsColumn(column) ? header()->visualIndex(column) : -1;
}

QString CTableListCtrl::GetColumnHeading(int column) const {
    GRID_UI_THREAD();
    return m_Items->IsColumn(column) ? m_Items->ColumnInfo(column).heading.left(255) : QString();
}

int CTableListCtrl::GetColumnFormat(int column) const {
    GRID_UI_THREAD();
    return m_Items->IsColumn(column) ? m_Items->ColumnInfo(column).format : LVCFMT_LEFT;
}

std::vector<int> CTableListCtrl::GetColumnOrderArray() const {
    std::vector<int> order;
    const int count = m_Items->ColumnCount();
    order.reserve(static_cast<size_t>(count));
    for (int position = 0; position < count; ++position) order.push_back(header()->logicalIndex(position));
    return order;
}

bool CTableListCtrl::SetColumnOrderArray(const std::vector<int>& order) {
    GRID_UI_THREAD();
    if (static_cast<int>(order.size()) != m_Items->ColumnCount()) return false;
    m_InHeaderMove = true;
    for (int position = 0; position < static_cast<int>(order.size()); ++position) {
        const int column = order[static_cast<size_t>(position)];
        if (!m_Items->IsColumn(column)) continue;
        header()->moveSection(header()->visualIndex(column), position);
    }
    m_InHeaderMove = false;
    viewport()->update();
    return true;
}

int CTableListCtrl::ColumnLeft(int column) const {
    int x = -header()->offset();
    const int position = header()->visualIndex(column);
    for (int p = 0; p < position; ++p) {
        const int other = header()->logicalIndex(p);
        if (!header()->isSectionHidden(other)) x += header()->sectionSize(other);
    }
    return x;
}

// ---- images ----------------------------------------------------------------------------

void CTableListCtrl::SetSmallImageList(GridImageList* images) {
    GRID_UI_THREAD();
    m_SmallImages = images;
    doItemsLayout();
    viewport()->update();
}

int CTableListCtrl::GetCellImage(int row, int column) const {
    GRID_UI_THREAD();
    return m_Items->Image(row, column);
}

bool CTableListCtrl::SetCellImage(int row, int column, int image) {
    GRID_UI_THREAD();
    return m_Items->SetImage(row, column, image);
}

// ---- set-up ---------------------------------------------------------------------------------

int CTableListCtrl::EnableVisualStyles(bool enable) {
    GRID_UI_THREAD();
    if (!IsThemeEnabled()) {
        m_UsingVisualStyle = false;
        return 1;
    }
    // The window's theme follows the application style; switching it cannot fail.
    const int result = 0;
    if (enable) {
        m_UsingVisualStyle = true;
        SetExtendedStyle((GetExtendedStyle() | LVS_EX_DOUBLEBUFFER) & ~LVS_EX_GRIDLINES);
    } else {
        if (m_UsingVisualStyle) SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES);
        m_UsingVisualStyle = false;
    }
    return result;
}

void CTableListCtrl::SetDefaultRowTrait(std::unique_ptr<CRowTrait> trait) {
    GRID_UI_THREAD();
    if (!trait) return;
    m_DefaultRowTrait = std::move(trait);
    viewport()->update();
}

CRowTrait* CTableListCtrl::GetRowTrait(int) { return m_DefaultRowTrait.get(); }

int CTableListCtrl::InsertHiddenLabelColumn() {
    GRID_UI_THREAD();
    auto trait = std::make_unique<CColumnTrait>();
    trait->m_ColumnState.AlwaysHidden = true;
    return InsertColumnTrait(0, QString(), LVCFMT_LEFT, -1, -1, std::move(trait));
}

int CTableListCtrl::InsertColumnTrait(int position, const QString& heading, int format, int width, int subItem,
                                      std::unique_ptr<CColumnTrait> trait) {
    GRID_UI_THREAD();
    const bool hadTrait = trait != nullptr;
    if (trait) {
        if (trait->m_ColumnState.AlwaysHidden) {
            trait->m_ColumnState.Visible = false;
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
    column = std::clamp(column, 0, static_cast<int>(m_ColumnTraitArray.size()));
    m_ColumnTraitArray.insert(m_ColumnTraitArray.begin() + column, std::move(trait));
}

void CTableListCtrl::DeleteColumnTrait(int column) {
    if (column < 0 || column >= static_cast<int>(m_ColumnTraitArray.size())) return;
    m_ColumnTraitArray.erase(m_ColumnTraitArray.begin() + column);
}

CColumnTrait* CTableListCtrl::GetColumnTrait(int column) {
    GRID_UI_THREAD();
    if (column < 0 || column >= static_cast<int>(m_ColumnTraitArray.size())) return nullptr;
    return m_ColumnTraitArray[static_cast<size_t>(column)].get();
}

CColumnTrait* CTableListCtrl::GetCellColumnTrait(int, int column) { return GetColumnTrait(column); }

int CTableListCtrl::GetColumnTraitSize() const { return static_cast<int>(m_ColumnTraitArray.size()); }

void CTableListCtrl::SetEmptyMarkupText(const QString& text) {
    GRID_UI_THREAD();
    m_EmptyMarkupText = text;
    viewport()->update();
}

// ---- rows, focus and selection ----------------------------------------------------------------

int CTableListCtrl::GetFocusRow() const {
    GRID_UI_THREAD();
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    return RowOf(current);
}

void CTableListCtrl::SetFocusRow(int row) {
    GRID_UI_THREAD();
    if (!m_Items->IsRow(row)) return;
    const int previous = GetFocusRow();
    selectionModel()->setCurrentIndex(IndexOf(row, std::max(GetFirstVisibleColumn(), 0)),
                                      QItemSelectionModel::NoUpdate);
    if (previous >= 0) viewport()->update(GetItemRect(previous));
    viewport()->update(GetItemRect(row));
}

bool CTableListCtrl::IsRowSelected(int row) const {
    GRID_UI_THREAD();
    return m_Items->IsRow(row) && selectionModel()->isRowSelected(row, QModelIndex());
}

void CTableListCtrl::SelectRow(int row, bool select) {
    GRID_UI_THREAD();
    if (row == -1) {
        if (!select) {
            selectionModel()->clearSelection();
        } else if (m_Items->RowCount() > 0 && m_Items->ColumnCount() > 0) {
            const QItemSelection all(IndexOf(0, 0), IndexOf(m_Items->RowCount() - 1, m_Items->ColumnCount() - 1));
            selectionModel()->select(all, QItemSelectionModel::Select);
        }
        return;
    }
    if (!m_Items->IsRow(row)) return;
    selectionModel()->select(IndexOf(row, 0), (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                  QItemSelectionModel::Rows);
}

void CTableListCtrl::SetFocusCell(int column, bool redraw) {
    GRID_UI_THREAD();
    m_FocusCell = column;
    if (redraw) {
        const int row = GetFocusRow();
        if (row != -1) viewport()->update(GetItemRect(row));
    }
}

int CTableListCtrl::CellHitTest(const QPoint& point, int& row, int& column, std::uint32_t* flags) const {
    GRID_UI_THREAD();
    column = header()->logicalIndexAt(point.x());
    const QModelIndex index = indexAt(point);
    row = index.isValid() ? RowOf(index) : -1;
    std::uint32_t hit = LVHT_NOWHERE;
    if (row != -1 && column != -1) {
        QRect icon;
        QRect label;
        if (GetCellRect(row, column, LVIR_ICON, icon) && icon.contains(point))
            hit = LVHT_ONITEMICON;
        else if (column == 0 && (m_ExStyle & LVS_EX_CHECKBOXES) && GetCellRect(row, 0, LVIR_LABEL, label) &&
                 point.x() < label.left())
            hit = LVHT_ONITEMSTATEICON;
        else
            hit = LVHT_ONITEMLABEL;
    } else {
        row = -1;
    }
    if (flags) *flags = hit;
    return row;
}

bool CTableListCtrl::GetCellRect(int row, int column, int code, QRect& rect) const {
    GRID_UI_THREAD();
    if (!m_Items->IsRow(row) || !m_Items->IsColumn(column)) return false;
    const QRect rowRect = GetItemRect(row);
    if (rowRect.isNull()) return false;
    const QRect bounds(ColumnLeft(column), rowRect.top(), GetColumnWidth(column), rowRect.height());
    const bool checkBoxes = column == 0 && (m_ExStyle & LVS_EX_CHECKBOXES);
    const int stateWidth = checkBoxes ? kStateBoxWidth + 2 : 0;
    const int iconWidth = m_SmallImages ? m_SmallImages->GetImageSize().width() : 16;
    const bool showsImage = (column == 0 || (m_ExStyle & LVS_EX_SUBITEMIMAGES)) && m_Items->Image(row, column) != -1;

    switch (code) {
        case LVIR_BOUNDS:
            rect = bounds;
            return true;
        case LVIR_ICON:
            if (column > 0 && !(m_ExStyle & LVS_EX_SUBITEMIMAGES)) return false;
            if (m_Items->Image(row, column) == -1) return false;
            rect = QRect(bounds.left() + stateWidth + 2, bounds.top(), iconWidth, bounds.height());
            return true;
        case LVIR_LABEL: {
            if (column == 0 && !checkBoxes && !m_SmallImages) {
                rect = bounds;
                return true;
            }
            int left = bounds.left() + stateWidth;
            if (m_SmallImages && showsImage)
                left += 2 + iconWidth;
            else if (column == 0 && m_SmallImages)
                left += 2 + iconWidth;
            rect = QRect(QPoint(std::min(left, bounds.right() + 1), bounds.top()), bounds.bottomRight());
            return true;
        }
        default:
            return false;
    }
}

bool CTableListCtrl::IsCellCallback(int row, int column) const {
    GRID_UI_THREAD();
    return (m_Style & LVS_OWNERDATA) || m_Items->IsCallback(row, column);
}

// ---- fonts ---------------------------------------------------------------------------------------

QFont CTableListCtrl::GetCellFont() const { return m_FontsCreated ? m_CellFont : font(); }

void CTableListCtrl::SetCellMargin(double margin) {
    GRID_UI_THREAD();
    const QFont windowFont = font();
    m_CellFont = windowFont;
    QFont scaled = windowFont;
    if (windowFont.pixelSize() > 0)
        scaled.setPixelSize(std::max(1, static_cast<int>(windowFont.pixelSize() * margin)));
    else if (windowFont.pointSizeF() > 0)
        // Point sizes may have fractions: cutting them off would shrink the font at scale 1.
        scaled.setPointSizeF(std::max(1.0, windowFont.pointSizeF() * margin));
    m_GridFont = scaled;
    m_FontsCreated = true;
    m_Margin = -1.0;
    setFont(m_GridFont);
    m_Margin = margin;
    header()->setFont(m_GridFont);
}

void CTableListCtrl::OnSetFont() {
    if (m_Margin >= 0) SetCellMargin(m_Margin);
    doItemsLayout();
}

// ---- columns and their states -------------------------------------------------------------------------

bool CTableListCtrl::EnsureColumnVisible(int column, bool partialOk) {
    GRID_UI_THREAD();
    if (!m_Items->IsColumn(column) || header()->isSectionHidden(column)) return false;
    const int clientWidth = viewport()->width();
    const int scroll = horizontalOffset();
    const int left = ColumnLeft(column);
    const int width = GetColumnWidth(column);
    const int right = left + width;
    if (partialOk && right > 0 && left < clientWidth) return true;
    int distance = 0;
    if (width > clientWidth || left < 0)
        distance = left;
    else if (right > clientWidth)
        distance = right - clientWidth;
    if (distance != 0) horizontalScrollBar()->setValue(scroll + distance);
    return true;
}

void CTableListCtrl::SetColumnWidthAuto(int column, bool includeHeader) {
    GRID_UI_THREAD();
    const int code = includeHeader ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE;
    if (column == -1) {
        for (int c = 0; c < GetColumnCount(); ++c) SetColumnWidth(c, code);
        return;
    }
    SetColumnWidth(column, code);
}

bool CTableListCtrl::IsColumnVisible(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->m_ColumnState.Visible;
}

bool CTableListCtrl::IsColumnResizable(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->m_ColumnState.Resizable;
}

bool CTableListCtrl::IsColumnAlwaysVisible(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->m_ColumnState.AlwaysVisible;
}

bool CTableListCtrl::IsColumnAlwaysHidden(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->m_ColumnState.AlwaysHidden;
}

int CTableListCtrl::GetFirstVisibleColumn() {
    for (int column : GetColumnOrderArray())
        if (IsColumnVisible(column)) return column;
    return -1;
}

// ---- header rules ------------------------------------------------------------------------------------

bool CTableListCtrl::OnHeaderBeginResize(int column) {
    setFocus(Qt::MouseFocusReason);
    return !(IsColumnVisible(column) && IsColumnResizable(column));
}

void CTableListCtrl::OnHeaderItemChanging(int column, int& width) {
    CColumnTrait* trait = GetColumnTrait(column);
    if (!trait || !trait->m_ColumnState.Visible) return;
    const ColumnState& state = trait->m_ColumnState;
    if (state.MinWidth >= 0 && width < state.MinWidth)
        width = state.MinWidth;
    else if (state.MaxWidth >= 0 && width > state.MaxWidth)
        width = state.MaxWidth;
}

void CTableListCtrl::OnHeaderEndResize(int column, int& width) {
    OnHeaderItemChanging(column, width);
    SaveStateOnColumnResize();
}

void CTableListCtrl::OnHeaderDividerDblClick(int column) {
    setFocus(Qt::MouseFocusReason);
    SetColumnWidthAuto(column, false);
}

bool CTableListCtrl::OnHeaderBeginDrag(int) {
    setFocus(Qt::MouseFocusReason);
    return true;
}

void CTableListCtrl::OnHeaderEndDrag(int column, int oldPosition, int& newPosition) {
    if (oldPosition == newPosition) return;
    m_FocusCell = -1;
    m_LastSortColumn = -1;
    m_SortAscending = false;
    // The order as it was before the move decides where the visible columns begin.
    std::vector<int> order = GetColumnOrderArray();
    if (newPosition < 0 || newPosition >= static_cast<int>(order.size())) return;
    order.erase(order.begin() + newPosition);
    order.insert(order.begin() + std::clamp(oldPosition, 0, static_cast<int>(order.size())), column);
    for (int position = 0; position < static_cast<int>(order.size()); ++position) {
        if (!IsColumnVisible(order[static_cast<size_t>(position)])) continue;
        if (newPosition < position) newPosition = position;
        break;
    }
}

int CTableListCtrl::HeaderHandleAt(const QPoint& point) const {
    const QHeaderView* head = header();
    int position = head->visualIndexAt(point.x());
    if (position == -1) return -1;
    const int column = head->logicalIndex(position);
    const int left = head->sectionViewportPosition(column);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, head);
    if (point.x() < left + grip) {
        // The divider on the left belongs to the previous shown column.
        for (--position; position >= 0; --position) {
            const int previous = head->logicalIndex(position);
            if (!head->isSectionHidden(previous)) return previous;
        }
        return -1;
    }
    if (point.x() > left + head->sectionSize(column) - grip) return column;
    return -1;
}

bool CTableListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != header()->viewport()) return QTreeView::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            const QPoint point = mouse->position().toPoint();
            const int handle = HeaderHandleAt(point);
            if (handle >= 0) {
                if (OnHeaderBeginResize(handle)) return true;
                m_ResizingColumn = handle;
                break;
            }
            const int column = header()->logicalIndexAt(point.x());
            if (column >= 0 && !OnHeaderBeginDrag(column)) return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (m_ResizingColumn >= 0) {
                const int column = m_ResizingColumn;
                m_ResizingColumn = -1;
                int width = GetColumnWidth(column);
                const int before = width;
                OnHeaderEndResize(column, width);
                if (width != before) {
                    m_InHeaderChange = true;
                    ApplyColumnWidth(column, width);
                    m_InHeaderChange = false;
                }
            }
            break;
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int handle = HeaderHandleAt(mouse->position().toPoint());
            if (handle >= 0) {
                OnHeaderDividerDblClick(handle);
                return true;
            }
            break;
        }
        case QEvent::ToolTip:
            return OnHeaderToolTip(static_cast<QHelpEvent*>(event));
        default:
            break;
    }
    return QTreeView::eventFilter(watched, event);
}

// ---- drawing ----------------------------------------------------------------------------------------------

void CTableListCtrl::OnCustomDraw(ListCustomDraw& draw, std::uint32_t& result) {
    result = CDRF_DODEFAULT;
    const int row = draw.dwItemSpec;
    if (draw.dwDrawStage & CDDS_SUBITEM) {
        OnRowTraitCustomDraw(row, draw, result);
        if (result & CDRF_SKIPDEFAULT) return;
        OnCellTraitCustomDraw(row, draw.iSubItem, draw, result);
        if (result & CDRF_SKIPDEFAULT) return;
    }
    switch (draw.dwDrawStage) {
        case CDDS_PREPAINT:
            result |= CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            result |= CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYSUBITEMDRAW;
            OnRowTraitCustomDraw(row, draw, result);
            break;
        case CDDS_ITEMPOSTPAINT:
            OnRowTraitCustomDraw(row, draw, result);
            break;
        default:
            break;
    }
}

void CTableListCtrl::OnRowTraitCustomDraw(int row, ListCustomDraw& draw, std::uint32_t& result) {
    if (CRowTrait* trait = GetRowTrait(row)) trait->OnCustomDraw(*this, draw, result);
}

void CTableListCtrl::OnCellTraitCustomDraw(int row, int column, ListCustomDraw& draw, std::uint32_t& result) {
    CColumnTrait* trait = GetCellColumnTrait(row, column);
    if (!trait) return;
    if (!IsColumnVisible(column)) {
        result |= CDRF_SKIPDEFAULT;
        return;
    }
    trait->OnCustomDraw(*this, draw, result);
}

void CTableListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Drawing runs the traits, which take the grid as it is.
    const_cast<CTableListCtrl*>(this)->DrawRowStages(painter, RowOf(index));
}

void CTableListCtrl::DrawRowStages(QPainter* painter, int row) {
    if (row < 0) return;
    ListCustomDraw draw;
    draw.hdc = painter;
    draw.dwItemSpec = row;
    draw.rc = GetItemRect(row);
    draw.uItemState = (IsRowSelected(row) ? CDIS_SELECTED : 0) | (row == GetFocusRow() ? CDIS_FOCUS : 0);
    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    std::uint32_t itemResult = CDRF_DODEFAULT;
    OnCustomDraw(draw, itemResult);
    if (itemResult & CDRF_SKIPDEFAULT) return;

    const QRect rowRect = draw.rc;
    const std::uint32_t rowState = draw.uItemState;
    painter->save();
    painter->setFont(font());
    for (int column : GetColumnOrderArray()) {
        QRect cell;
        GetCellRect(row, column, LVIR_BOUNDS, cell);
        draw.iSubItem = column;
        draw.rc = cell;
        draw.uItemState = rowState;
        std::uint32_t cellResult = CDRF_DODEFAULT;
        if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
            draw.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
            OnCustomDraw(draw, cellResult);
        }
        if (!(cellResult & CDRF_SKIPDEFAULT) && cell.width() > 0) DrawCellDefault(painter, draw, row, column);
        if (cellResult & CDRF_NOTIFYPOSTPAINT) {
            draw.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
            std::uint32_t post = CDRF_DODEFAULT;
            OnCustomDraw(draw, post);
        }
    }
    // The list's own focus rectangle, unless the row trait draws one.
    if ((rowState & CDIS_FOCUS) && HasKeyboardFocus()) DrawFocusRect(painter, rowRect);
    if (itemResult & CDRF_NOTIFYPOSTPAINT) {
        draw.dwDrawStage = CDDS_ITEMPOSTPAINT;
        draw.iSubItem = 0;
        draw.rc = rowRect;
        draw.uItemState = rowState;
        std::uint32_t post = CDRF_DODEFAULT;
        OnCustomDraw(draw, post);
    }
    painter->restore();
}

void CTableListCtrl::DrawCellDefault(QPainter* painter, const ListCustomDraw& draw, int row, int column) {
    const QRect cell = draw.rc;
    const QPalette& pal = palette();
    const bool selected = (draw.uItemState & CDIS_SELECTED) && ((m_ExStyle & LVS_EX_FULLROWSELECT) || column == 0);
    QColor back = IsRgbColor(draw.clrTextBk) ? ToQColor(draw.clrTextBk) : pal.color(QPalette::Base);
    QColor text = IsRgbColor(draw.clrText) ? ToQColor(draw.clrText) : pal.color(QPalette::Text);
    if (selected && (HasKeyboardFocus() || IsCellEditorOpen())) {
        back = pal.color(QPalette::Active, QPalette::Highlight);
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
    } else if (selected && (m_Style & LVS_SHOWSELALWAYS)) {
        back = pal.color(QPalette::Button);
        text = pal.color(QPalette::Text);
    }
    painter->fillRect(cell, back);

    if (column == 0 && (m_ExStyle & LVS_EX_CHECKBOXES)) {
        if (const QPixmap* box = m_StateImages->GetImage(m_Items->Checked(row) ? 1 : 0))
            painter->drawPixmap(cell.left() + 1, cell.top() + (cell.height() - box->height()) / 2, *box);
    }
    QRect icon;
    if (m_SmallImages && GetCellRect(row, column, LVIR_ICON, icon)) {
        if (const QPixmap* picture = m_SmallImages->GetImage(m_Items->Image(row, column)))
            painter->drawPixmap(icon.left(), icon.top() + (icon.height() - picture->height()) / 2, *picture);
    }

    QString value;
    if (IsCellCallback(row, column)) {
        int image = -1;
        FillDisplayInfo(row, column, LVIF_TEXT, value, image);
    } else {
        value = m_Items->Text(row, column);
    }
    QRect label;
    GetCellRect(row, column, LVIR_LABEL, label);
    const int padding = column == 0 ? kLabelTextPadding : kTextPadding;
    const QRect textRect = label.adjusted(padding, 0, -padding, 0);
    if (!value.isEmpty() && textRect.width() > 0) {
        const int format = m_Items->ColumnInfo(column).format;
        const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                    : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
        painter->setPen(text);
        const QString shown = painter->fontMetrics().elidedText(value, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }

    if (m_ExStyle & LVS_EX_GRIDLINES) {
        painter->setPen(pal.color(QPalette::Midlight));
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }
}

void CTableListCtrl::paintEvent(QPaintEvent* event) { OnPaint(event); }

void CTableListCtrl::OnPaint(QPaintEvent* event) {
    const bool hasRows = m_Items->RowCount() > 0;
    if (m_EmptyTextShown && !m_EmptyMarkupText.isEmpty() && hasRows) {
        m_EmptyTextShown = false;
        viewport()->update();
    }
    if (hasRows || m_EmptyMarkupText.isEmpty()) {
        ListCustomDraw draw;
        draw.dwDrawStage = CDDS_PREPAINT;
        std::uint32_t result = CDRF_DODEFAULT;
        OnCustomDraw(draw, result);
        QTreeView::paintEvent(event);
        return;
    }
    m_EmptyTextShown = true;
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    painter.fillRect(client, palette().color(QPalette::Base));
    painter.setFont(GetCellFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, m_EmptyMarkupText);
}

// ---- display hooks -------------------------------------------------------------------------------------------

bool CTableListCtrl::FillDisplayInfo(int row, int column, std::uint32_t mask, QString& text, int& image) {
    if (mask & LVIF_TEXT) {
        QString value;
        if (OnDisplayCellText(row, column, value)) text = value;
    }
    if (mask & LVIF_IMAGE) {
        int value = -1;
        image = OnDisplayCellImage(row, column, value) ? value : -1;
    }
    return true;
}

bool CTableListCtrl::OnDisplayCellText(int, int, QString&) { return false; }
bool CTableListCtrl::OnDisplayCellImage(int, int, int&) { return false; }

bool CTableListCtrl::OnDisplayCellTooltip(int row, int column, QString& text) {
    if (row == -1 || column == -1) return false;
    text = GetItemText(row, column);
    return true;
}

bool CTableListCtrl::OnDisplayCellTooltip(const QPoint&) { return true; }

bool CTableListCtrl::OnDisplayHeaderTooltip(int column, QString& text) {
    if (column < 0) return false;
    text = GetColumnHeading(column);
    return true;
}

bool CTableListCtrl::OnDisplayCellColor(int, int, COLORREF&, COLORREF&) { return false; }

bool CTableListCtrl::OnDisplayCellColor(ListCustomDraw& draw) {
    return OnDisplayCellColor(draw.dwItemSpec, draw.iSubItem, draw.clrText, draw.clrTextBk);
}

bool CTableListCtrl::OnDisplayCellFont(int, int, QFont&) { return false; }

bool CTableListCtrl::OnDisplayCellFont(ListCustomDraw& draw, QFont& font) {
    return OnDisplayCellFont(draw.dwItemSpec, draw.iSubItem, font);
}

bool CTableListCtrl::OnDisplayRowColor(int row, COLORREF& text, COLORREF& back) {
    if (m_Model.GetModelMode() != 1) return false;
    // A list row past the model's rows has no row state: its colours stay.
    if (row < 0 || static_cast<unsigned>(row) >= m_Model.GetRowCount()) return false;
    const std::string state = m_Model.GetRowState(static_cast<unsigned>(row));
    if (state.empty()) {
        text = Rgb(0, 0, 0);
        back = Rgb(255, 255, 255);
    } else if (state == "highlight") {
        text = Rgb(200, 5, 5);
        back = Rgb(250, 240, 210);
    }
    return false;
}

bool CTableListCtrl::OnDisplayRowFont(int, QFont&) { return false; }

bool CTableListCtrl::OnOwnerDataDisplayCheckbox(int) {
    viewport()->update();
    return false;
}

void CTableListCtrl::OnOwnerDataToggleCheckBox(int, bool) { viewport()->update(); }

// ---- tooltips ---------------------------------------------------------------------------------------------------

bool CTableListCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) return OnToolTip(static_cast<QHelpEvent*>(event));
    return QTreeView::viewportEvent(event);
}

bool CTableListCtrl::OnToolTip(QHelpEvent* event) {
    const QPoint point = event->pos();
    QString text;
    int row = -1;
    int column = -1;
    if (OnDisplayCellTooltip(point)) {
        CellHitTest(point, row, column);
        if (!OnDisplayCellTooltip(row, column, text)) text.clear();
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QRect cell;
    GetCellRect(row, column, LVIR_BOUNDS, cell);
    QString shown = text.left(kTooltipChars);
    if (m_ToolTipMaxWidth > 0 && QFontMetrics(QToolTip::font()).horizontalAdvance(shown) > m_ToolTipMaxWidth)
        shown = QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
    QToolTip::showText(event->globalPos(), shown, viewport(), cell);
    return true;
}

bool CTableListCtrl::OnHeaderToolTip(QHelpEvent* event) {
    const int column = header()->logicalIndexAt(event->pos().x());
    QString text;
    if (!OnDisplayHeaderTooltip(column, text) || text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QRect section(header()->sectionViewportPosition(column), 0, header()->sectionSize(column),
                        header()->height());
    QToolTip::showText(event->globalPos(), text.left(kTooltipChars), header()->viewport(), section);
    return true;
}

// ---- keyboard ----------------------------------------------------------------------------------------------------

void CTableListCtrl::MoveFocusCell(bool right) {
    if (GetItemCount() == 0) {
        SetFocusCell(-1, false);
        return;
    }
    int focusCell = m_FocusCell;
    if (focusCell == -1) {
        if (right) focusCell = GetFirstVisibleColumn();
    } else {
        const int count = GetColumnCount();
        const int position = GetColumnOrder(focusCell) + (right ? 1 : -1);
        if (position >= 0 && position < count) {
            const int column = header()->logicalIndex(position);
            if (IsColumnVisible(column))
                focusCell = column;
            else if (!right)
                focusCell = -1;
        } else if (!right) {
            focusCell = -1;
        }
    }
    if (focusCell >= 0) EnsureColumnVisible(focusCell, false);
    SetFocusCell(focusCell, true);
}

int CTableListCtrl::OnKeyboardSearch(int column, int start, const QString& text) {
    const int count = GetItemCount();
    auto matches = [&](int row) { return GetItemText(row, column).startsWith(text, Qt::CaseInsensitive); };
    for (int row = std::max(start, 0); row < count; ++row)
        if (matches(row)) return row;
    for (int row = 0; row < std::min(start, count); ++row)
        if (matches(row)) return row;
    return -1;
}

void CTableListCtrl::keyPressEvent(QKeyEvent* event) {
    if (!OnKeyDown(event)) return;
    const QString text = event->text();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool isChar = !text.isEmpty() && text[0] != QChar(0x7F) && (text[0] >= QChar(0x20) || control);
    if (isChar)
        OnChar(event);
    else
        ListKeyDown(event);
}

void CTableListCtrl::ListKeyDown(QKeyEvent* event) {
    // The list copies nothing itself: the grid's copy (OnKeyDown) has done it.
    if (event->matches(QKeySequence::Copy)) return;
    QTreeView::keyPressEvent(event);
}

void CTableListCtrl::ListChar(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return;
    // The list searches its row labels, which live in column 0; the view's
    // cursor then returns to a shown column, where its keys work.
    const int row = GetFocusRow();
    if (row >= 0) selectionModel()->setCurrentIndex(IndexOf(row, 0), QItemSelectionModel::NoUpdate);
    QTreeView::keyPressEvent(event);
    const int found = GetFocusRow();
    if (found >= 0)
        selectionModel()->setCurrentIndex(IndexOf(found, std::max(GetFirstVisibleColumn(), 0)),
                                          QItemSelectionModel::NoUpdate);
}

bool CTableListCtrl::OnKeyDown(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int row = GetFocusRow();
    switch (event->key()) {
        case Qt::Key_Space:
            if (control) return true;
            if ((m_ExStyle & LVS_EX_CHECKBOXES) && (m_Style & LVS_OWNERDATA) && row >= 0) {
                OnOwnerDataToggleCheckBox(row, !OnOwnerDataDisplayCheckbox(row));
            } else if (!(m_ExStyle & LVS_EX_CHECKBOXES) && row >= 0 && m_FocusCell >= 0) {
                QRect icon;
                if (GetCellRect(row, m_FocusCell, LVIR_ICON, icon)) EditCell(row, m_FocusCell, icon.topLeft());
            }
            return true;
        case Qt::Key_Left:
            MoveFocusCell(false);
            return false;
        case Qt::Key_Right:
            MoveFocusCell(true);
            return false;
        case Qt::Key_A:
            if (control && !(m_Style & LVS_SINGLESEL)) SelectRow(-1, true);
            return true;
        case Qt::Key_C:
            if (control) OnCopyToClipboard();
            return true;
        case Qt::Key_Plus:
            if (control && (event->modifiers() & Qt::KeypadModifier)) {
                SetColumnWidthAuto(-1, false);
                return false;
            }
            return true;
        case Qt::Key_F2:
            EditCell(GetFocusRow(), GetFocusCell());
            return true;
        default:
            return true;
    }
}

void CTableListCtrl::OnChar(QKeyEvent* event) {
    if (m_FocusCell == 0 || m_FocusCell == -1) {
        ListChar(event);
        return;
    }
    KeyboardSearch& search = m_KeyboardSearch;
    if (event->modifiers() & Qt::ControlModifier) {
        search.SearchText.clear();
        search.RepeatCount = 0;
        return;
    }
    const QChar ch = event->text()[0];
    const std::time_t now = m_Clock();
    if ((!search.SearchText.isEmpty() && now >= search.LastKeyTime + 2) || m_FocusCell != search.LastSearchColumn ||
        GetFocusRow() != search.LastSearchRow)
        search.SearchText.clear();
    if (search.SearchText.isEmpty()) search.RepeatCount = 0;
    search.LastSearchColumn = m_FocusCell;
    search.LastKeyTime = now;
    if (search.SearchText.size() == 1 && search.SearchText[0] == ch) {
        ++search.RepeatCount;
    } else {
        if (!search.SearchText.isEmpty()) search.SearchText += QString(search.RepeatCount, search.SearchText[0]);
        search.RepeatCount = 0;
        search.SearchText += ch;
    }
    int start = std::max(GetFocusRow(), 0);
    if (search.SearchText.size() == 1) ++start;
    search.LastSearchRow = OnKeyboardSearch(m_FocusCell, start, search.SearchText);
    if (search.LastSearchRow == -1) return;
    SelectRow(-1, false);
    SelectRow(search.LastSearchRow, true);
    SetFocusRow(search.LastSearchRow);
    EnsureVisible(search.LastSearchRow, false);
}

// ---- mouse ----------------------------------------------------------------------------------------------------------

void CTableListCtrl::mousePressEvent(QMouseEvent* event) {
    m_EventModifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event);
    else
        QTreeView::mousePressEvent(event);
    m_EventModifiers.reset();
}

void CTableListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    m_EventModifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event);
    else
        QTreeView::mouseDoubleClickEvent(event);
    m_EventModifiers.reset();
}

void CTableListCtrl::ListLButtonDown(QMouseEvent* event) {
    int row = -1;
    int column = -1;
    std::uint32_t flags = 0;
    CellHitTest(event->position().toPoint(), row, column, &flags);
    // A click on a check box toggles it and leaves the selection alone.
    if (row != -1 && (flags & LVHT_ONITEMSTATEICON)) {
        SetCheck(row, !GetCheck(row));
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CTableListCtrl::OnLButtonDown(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    int row = -1;
    int column = -1;
    CellHitTest(point, row, column);
    if (row == -1) {
        ListLButtonDown(event);
        return;
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    int decision = OnClickEditStart(row, column, point, false);
    if (decision != 2) {
        SetFocusCell(column, false);
        ListLButtonDown(event);
        if (m_FocusCell != column) {
            SetFocusCell(column, false);
            decision = 0;
        }
        if (!(m_ExStyle & LVS_EX_FULLROWSELECT) && GetFocusRow() != row) {
            SetFocusRow(row);
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
                SelectRow(-1, false);
                SelectRow(row, true);
            }
        }
        SetFocusCell(column, true);
    }
    if (decision != 0) EditCell(row, column, point);
}

void CTableListCtrl::OnLButtonDblClk(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    int row = -1;
    int column = -1;
    CellHitTest(point, row, column);
    if (row == -1) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int decision = OnClickEditStart(row, column, point, true);
    if (decision != 2) QTreeView::mouseDoubleClickEvent(event);
    if (decision != 0) EditCell(row, column, point);
}

void CTableListCtrl::OnRButtonDown(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    int row = -1;
    int column = -1;
    CellHitTest(event->position().toPoint(), row, column);
    if (row != -1) SetFocusCell(column, false);
    QTreeView::mousePressEvent(event);
}

void CTableListCtrl::wheelEvent(QWheelEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QTreeView::wheelEvent(event);
}

void CTableListCtrl::OnHScroll() {
    setFocus(Qt::MouseFocusReason);
    if (!m_UsingVisualStyle && (QApplication::mouseButtons() & Qt::LeftButton) && (m_ExStyle & LVS_EX_GRIDLINES))
        viewport()->update();
}

void CTableListCtrl::OnVScroll() { setFocus(Qt::MouseFocusReason); }

// ---- focus
// -------------------------------------------------------------------------------------------------------------

void CTableListCtrl::focusInEvent(QFocusEvent* event) { OnSetFocus(event); }

void CTableListCtrl::OnSetFocus(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    if (!(m_ExStyle & LVS_EX_FULLROWSELECT)) viewport()->update();
}

void CTableListCtrl::focusOutEvent(QFocusEvent* event) {
    if (m_CellEditor) {
        SaveStateOnKillFocus();
        return;
    }
    QTreeView::focusOutEvent(event);
    OnKillFocus(QApplication::focusWidget());
}

void CTableListCtrl::OnKillFocus(QWidget*) {
    SaveStateOnKillFocus();
    if (m_CellEditor) return;
    // The focus and selection look differ with and without the focus.
    viewport()->update();
}

void CTableListCtrl::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange) OnSetFont();
}

// ---- editing
// -----------------------------------------------------------------------------------------------------------

int CTableListCtrl::OnClickEditStart(int row, int column, QPoint point, bool dblClick) {
    const Qt::KeyboardModifiers modifiers = m_EventModifiers.value_or(QGuiApplication::queryKeyboardModifiers());
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) return 0;
    CColumnTrait* trait = GetCellColumnTrait(row, column);
    if (!trait || trait->IsCellReadOnly(*this, row, column, point)) return 0;
    return trait->OnClickEditStart(*this, row, column, point, dblClick);
}

QWidget* CTableListCtrl::OnEditBegin(int row, int column, QPoint point) {
    CColumnTrait* trait = GetCellColumnTrait(row, column);
    if (!trait || trait->IsCellReadOnly(*this, row, column, point)) return nullptr;
    return trait->OnEditBegin(*this, row, column, point);
}

QWidget* CTableListCtrl::OnEditBegin(int row, int column) { return OnEditBegin(row, column, kKeyboardPoint); }

QWidget* CTableListCtrl::EditCell(int row, int column) { return EditCell(row, column, kKeyboardPoint); }

QWidget* CTableListCtrl::EditCell(int row, int column, QPoint point) {
    GRID_UI_THREAD();
    if (row == -1 || column == -1) return nullptr;
    QWidget* editor = OnEditBegin(row, column, point);
    m_CellEditor = editor;
    if (!editor) return nullptr;

    ListDisplayInfo info;
    info.code = LVN_BEGINLABELEDITW;
    info.hwndFrom = this;
    info.idFrom = GetDlgCtrlID();
    info.item.mask = LVIF_PARAM;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.lParam = GetItemData(row);
    if (NotifyParent(info)) {
        // The parent refused: the editor closes again.
        OnEditComplete(row, column, nullptr, nullptr);
        QMetaObject::invokeMethod(editor, &QWidget::close, Qt::QueuedConnection);
        m_CellEditor = nullptr;
        return nullptr;
    }
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    return editor;
}

bool CTableListCtrl::OnEditComplete(int row, int column, QWidget*, ListItemRecord* record) {
    if (CColumnTrait* trait = GetCellColumnTrait(row, column)) trait->OnEditEnd();
    if (!record) return false;
    return ((record->mask & LVIF_TEXT) && record->pszText) || ((record->mask & LVIF_IMAGE) && record->iImage != -1);
}

bool CTableListCtrl::OnBeginLabelEdit(ListDisplayInfo&) {
    // Only the grid's own editors edit cells; the list's label editor never opens.
    return m_CellEditor == nullptr;
}

bool CTableListCtrl::OnEndCellEdit(ListDisplayInfo& info, int& result) {
    result = 0;
    const int row = info.item.iItem;
    const int column = info.item.iSubItem;
    QWidget* editor = m_CellEditor;
    if (row != -1 && column != -1 && OnEditComplete(row, column, editor, &info.item)) {
        result = 1;
        const ListItemRecord& item = info.item;
        if ((item.mask & LVIF_TEXT) && item.pszText && !IsCellCallback(row, column)) {
            // A changed row is one whose new text differs from the cell to its
            // right (the set value against the current value). A list row past
            // the model's rows has no row state; its text is still stored.
            if (m_Model.GetModelMode() == 1 && row >= 0 && static_cast<unsigned>(row) < m_Model.GetRowCount()) {
                const bool changed = *item.pszText != GetItemText(row, column + 1);
                m_Model.SetRowState(static_cast<unsigned>(row), changed ? "highlight" : "");
            }
            SetItemText(row, column, *item.pszText);
        }
        if ((item.mask & LVIF_IMAGE) && item.iImage != -1 && !(m_Style & LVS_OWNERDATA) &&
            GetCellImage(row, column) != -1)
            SetCellImage(row, column, item.iImage);
        viewport()->update(GetItemRect(row));
    }
    QWidget* focus = QApplication::focusWidget();
    if (editor && focus && (focus == editor || editor->isAncestorOf(focus))) setFocus(Qt::OtherFocusReason);
    m_CellEditor = nullptr;
    focus = QApplication::focusWidget();
    if (focus && focus != this) OnKillFocus(focus);
    return false;
}

bool CTableListCtrl::NotifyParent(ListDisplayInfo& info) {
    GRID_UI_THREAD();
    if (info.code == LVN_BEGINLABELEDITW) {
        if (OnBeginLabelEdit(info)) return true;
        bool cancel = false;
        if (!m_Destroyed) emit beginLabelEdit(info, &cancel);
        return cancel;
    }
    if (info.code == LVN_ENDLABELEDITW) {
        int result = 0;
        const bool handled = OnEndCellEdit(info, result);
        // While the grid is being destroyed its parent may be going too.
        if (!handled && !m_Destroyed) emit endLabelEdit(info);
        return result != 0;
    }
    return false;
}
