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
    : m_Row(row),
      m_Column(column),
      m_MaxWidth(maxWidth),
      m_MaxVisibleItems(maxVisibleItems),
      m_ShowDropDown(showDropDown) {}

CCellEditorComboBox::~CCellEditorComboBox() {
    // Destroyed before it reported (the grid or its dialog goes): a cancel.
    if (!m_Completed) Finish(false, true);
}

bool CCellEditorComboBox::Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid, int id) {
    m_Grid = &grid;
    AdoptCellEditor(*this, grid);
    setObjectName(QString::number(id));
    const bool editable = (style & CBS_DROPDOWNLIST) == CBS_DROPDOWN;
    if (editable) {
        m_EditPart = new CCellEditorComboBoxEdit(this);
        setLineEdit(m_EditPart);
        setInsertPolicy(QComboBox::NoInsert);
        m_EditPart->installEventFilter(this);
        connect(m_EditPart, &QLineEdit::textEdited, this, [this] { OnChangeSelection(); });
    }
    setMaxVisibleItems(std::max(m_MaxVisibleItems, 1));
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
    m_RightAligned = true;
    if (m_EditPart) m_EditPart->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
        if (key == EditorKey::Other && TypesCharacter(static_cast<const QKeyEvent&>(*event))) m_Modified = true;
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
    if (TypesCharacter(*event)) m_Modified = true;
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
        m_Modified = true;
}

void CCellEditorComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // The list opens once, the first time the editor gets the focus.
    if (m_ShowDropDown) {
        m_ShowDropDown = 0;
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
    m_Modified = true;
    if (m_EditorKind != QLatin1String("edit_style")) EndEdit(true);
}

void CCellEditorComboBox::showPopup() {
    OnDropDown();
    QComboBox::showPopup();
}

void CCellEditorComboBox::OnDropDown() {
    const int entries = count();
    setMaxVisibleItems(std::max(m_MaxVisibleItems, 1));
    const QFontMetrics metrics(font());
    int width = 0;
    for (int i = 0; i < entries; ++i) {
        width = std::max(width, metrics.horizontalAdvance(itemText(i)));
        if (width > m_MaxWidth) {
            width = m_MaxWidth;
            break;
        }
    }
    if (entries > m_MaxVisibleItems) width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    width += metrics.horizontalAdvance(QLatin1Char('0'));
    m_DroppedWidth = width;
    view()->setMinimumWidth(width);
    if (m_InitialText.isEmpty()) m_InitialText = EditorText();
}

void CCellEditorComboBox::EndEdit(bool success) { Finish(success, false); }

void CCellEditorComboBox::Finish(bool success, bool destroying) {
    if (m_Completed) return;
    if (m_EditorKind == QLatin1String("edit_style")) {
        m_Modified = true;
        QString text = EditorText();
        if (text.isEmpty()) text = m_InitialText;
        if (text == QLatin1String("-")) text = m_InitialText;
        const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        for (qsizetype i = start; i < text.size(); ++i) {
            if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) {
                text = m_InitialText;
                break;
            }
        }
        // 64-bit values that saturate: a long digit string cannot wrap past the limits.
        const std::int64_t value = ParseDecimal(text);
        if (value >= ParseDecimal(m_MaxText))
            text = m_MaxText;
        else if (value <= ParseDecimal(m_MinText))
            text = m_MinText;
        setEditText(text);
        if (m_EditPart) m_EditPart->setCursorPosition(static_cast<int>(text.size()));
    }
    m_Completed = true;
    const QString text = EditorText();

    ListItemRecord record;
    if (success && m_Modified) {
        record.mask = LVIF_TEXT | LVIF_PARAM;
        record.pszText = text;
        const int selected = currentIndex();
        record.lParam = selected >= 0 ? static_cast<std::intptr_t>(itemData(selected).toLongLong()) : kNoSelection;
    }
    if (!destroying) {
        if (HasFocusWithin()) m_Grid->setFocus(Qt::OtherFocusReason);
        hidePopup();
        hide();
    }
    SendEndLabelEdit(*m_Grid, m_Row, m_Column, record);
    if (!destroying) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}
