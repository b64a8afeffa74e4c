#include "grid/cell_editor_combo_box.h"

#include "grid/cell_editor.h"
#include "grid/column_trait.h"
#include "grid/column_trait_combo.h"
#include "grid/decimal_text.h"
#include "grid/table_list_ctrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

using namespace grid;

namespace {
constexpr int kNoSelection = -1;  // the item parameter when no entry is selected
}

// ---- the text field ----------------------------------------------------------------

void CCellEditorComboBoxEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    auto* combo = qobject_cast<CCellEditorComboBox*>(parentWidget());
    if (!combo || event->reason() == Qt::PopupFocusReason) return;
    QWidget* next = QApplication::focusWidget();
    if (next != combo) combo->OnChar(QChar(u'\r'));
}

// ---- the combo box -------------------------------------------------------------------

CCellEditorComboBox::CCellEditorComboBox(int row, int column, int maxWidth, int maxVisibleItems, int showDropDown)
    : row_(row),
      column_(column),
      max_width_(maxWidth),
      max_visible_items_(maxVisibleItems),
      show_drop_down_(showDropDown) {}

CCellEditorComboBox::~CCellEditorComboBox() {
    // Destroyed before it reported (the grid or its dialog goes): a cancel.
    if (!completed_) Finish(false, true);
}

bool CCellEditorComboBox::Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid, int id) {
    grid_ = &grid;
    AdoptCellEditor(*this, grid);
    setObjectName(QString::number(id));
    const bool editable = (style & CBS_DROPDOWNLIST) == CBS_DROPDOWN;
    if (editable) {
        edit_part_ = new CCellEditorComboBoxEdit(this);
        setLineEdit(edit_part_);
        setInsertPolicy(QComboBox::NoInsert);
        edit_part_->installEventFilter(this);
        connect(edit_part_, &QLineEdit::textEdited, this, [this] { OnChangeSelection(); });
    }
    setMaxVisibleItems(std::max(max_visible_items_, 1));
    setGeometry(rect);
    installEventFilter(this);
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this] { OnChangeSelection(); });
    return true;
}

QString CCellEditorComboBox::EditorText() const { return currentText(); }

void CCellEditorComboBox::SetEditorText(const QString& text) {
    if (isEditable()) {
        setEditText(text);
        return;
    }
    const int found = FindStringPrefix(text);
    if (found >= 0) {
        setCurrentIndex(found);
        return;
    }
    setCurrentIndex(-1);
    setPlaceholderText(text);
}

int CCellEditorComboBox::FindStringPrefix(const QString& text) const {
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

void CCellEditorComboBox::SetRightAligned() {
    right_aligned_ = true;
    if (edit_part_) edit_part_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool CCellEditorComboBox::BelongsToEditor(const QWidget* widget) const {
    if (!widget) return false;
    if (widget == this || isAncestorOf(widget)) return true;
    // The dropped list lives in a window of its own.
    const QWidget* list = view();
    return widget == list || list->isAncestorOf(widget) || widget == list->window();
}

bool CCellEditorComboBox::HasFocusWithin() const { return BelongsToEditor(QApplication::focusWidget()); }

bool CCellEditorComboBox::eventFilter(QObject* watched, QEvent* event) {
    // Keys of the box, its text field and its dropped list.
    if (event->type() == QEvent::KeyPress) {
        const EditorKey key = EditorKeyOf(*event);
        if (key == EditorKey::Other && TypesCharacter(static_cast<const QKeyEvent&>(*event))) modified_ = true;
        // In the dropped list Enter picks the highlighted entry, which ends the edit.
        const bool picks = key == EditorKey::Enter && watched == view();
        if (!picks && EndEditOnKey(key, [this](bool success) { EndEdit(success); })) return true;
        if (key == EditorKey::Tab) return false;  // the Tab goes on
    }
    return QComboBox::eventFilter(watched, event);
}

void CCellEditorComboBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnChar(QChar(u'\r'));
        return;
    }
    if (TypesCharacter(*event)) modified_ = true;
    QComboBox::keyPressEvent(event);
    // A key the box does not use ends here: passed on, it would reach the grid
    // (its parent), which would move its focus or open another editor.
    event->accept();
}

void CCellEditorComboBox::mousePressEvent(QMouseEvent* event) {
    QComboBox::mousePressEvent(event);
    // Likewise a click that the box does not use (the right button).
    event->accept();
}

void CCellEditorComboBox::OnChar(QChar character) {
    if (character == QChar(u'\r'))
        EndEdit(true);
    else
        modified_ = true;
}

void CCellEditorComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // The list opens once, the first time the editor gets the focus.
    if (show_drop_down_) {
        show_drop_down_ = 0;
        showPopup();
    }
}

void CCellEditorComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the dropped list moves the focus into the editor's own popup.
    if (event->reason() == Qt::PopupFocusReason) return;
    OnKillFocus(QApplication::focusWidget());
}

void CCellEditorComboBox::OnKillFocus(QWidget* newFocus) {
    if (BelongsToEditor(newFocus)) return;
    EndEdit(true);
}

void CCellEditorComboBox::OnChangeSelection() {
    modified_ = true;
    if (editor_kind_ != QLatin1String("edit_style")) EndEdit(true);
}

void CCellEditorComboBox::showPopup() {
    OnDropDown();
    QComboBox::showPopup();
}

void CCellEditorComboBox::OnDropDown() {
    const int entries = count();
    setMaxVisibleItems(std::max(max_visible_items_, 1));
    const QFontMetrics metrics(font());
    int width = 0;
    for (int i = 0; i < entries; ++i) {
        width = std::max(width, metrics.horizontalAdvance(itemText(i)));
        if (width > max_width_) {
            width = max_width_;
            break;
        }
    }
    if (entries > max_visible_items_) width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    width += metrics.horizontalAdvance(QLatin1Char('0'));
    dropped_width_ = width;
    view()->setMinimumWidth(width);
    if (initial_text_.isEmpty()) initial_text_ = EditorText();
}

void CCellEditorComboBox::EndEdit(bool success) { Finish(success, false); }

void CCellEditorComboBox::Finish(bool success, bool destroying) {
    if (completed_) return;
    if (editor_kind_ == QLatin1String("edit_style")) {
        modified_ = true;
        QString text = EditorText();
        if (text.isEmpty()) text = initial_text_;
        if (text == QLatin1String("-")) text = initial_text_;
        const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        for (qsizetype i = start; i < text.size(); ++i) {
            if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) {
                text = initial_text_;
                break;
            }
        }
        // 64-bit values that saturate: a long digit string cannot wrap past the limits.
        const std::int64_t value = ParseDecimal(text);
        const std::int64_t max = ParseDecimal(max_text_);
        const std::int64_t min = ParseDecimal(min_text_);
        if (value >= max)
            text = max_text_;
        else if (value <= min)
            text = min_text_;
        clamped_ = value > max || value < min;
        setEditText(text);
        if (edit_part_) edit_part_->setCursorPosition(static_cast<int>(text.size()));
    }
    completed_ = true;
    const QString text = EditorText();

    ListItemRecord record;
    if (success && modified_) {
        record.mask = LVIF_TEXT | LVIF_PARAM;
        record.pszText = text;
        const int selected = currentIndex();
        record.lParam = selected >= 0 ? static_cast<std::intptr_t>(itemData(selected).toLongLong()) : kNoSelection;
    }
    if (!destroying) {
        if (HasFocusWithin()) grid_->setFocus(Qt::OtherFocusReason);
        hidePopup();
        hide();
    }
    SendEndLabelEdit(*grid_, row_, column_, record);
    if (!destroying) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_cell_editor_combo_box.cpp"  // NOLINT(bugprone-suspicious-include)
