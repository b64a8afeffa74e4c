// CTableListCtrl: in-place editing of cells: opening an editor through the
// cell's trait, and storing what it reports when the edit ends.

#include "grid/table_list_ctrl.h"

#include "grid/column_trait.h"
#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_internal.h"

#include "grid/cell_editor_combo_box.h"
#include "platform/qt/spoken_text.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

using namespace grid;
using namespace grid::detail;

// ---- editing -------------------------------------------------------------------------

int CTableListCtrl::OnClickEditStart(int row, int column, QPoint point, bool dblClick) {
    const Qt::KeyboardModifiers modifiers = event_modifiers_.value_or(QGuiApplication::queryKeyboardModifiers());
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
    cell_editor_ = editor;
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
        cell_editor_ = nullptr;
        return nullptr;
    }
    // Named by its cell, so that a screen reader says what is edited.
    const QString name = CellEditorName(row, column);
    editor->setAccessibleName(name);
    for (QLineEdit* field : editor->findChildren<QLineEdit*>()) field->setAccessibleName(name);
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
    return cell_editor_ == nullptr;
}

bool CTableListCtrl::OnEndCellEdit(ListDisplayInfo& info, int& result) {
    result = 0;
    const int row = info.item.iItem;
    const int column = info.item.iSubItem;
    QWidget* editor = cell_editor_;
    if (row != -1 && column != -1 && OnEditComplete(row, column, editor, &info.item)) {
        result = 1;
        const ListItemRecord& item = info.item;
        if ((item.mask & LVIF_TEXT) && item.pszText && !IsCellCallback(row, column)) {
            // A changed row is one whose new text differs from the cell to its
            // right (the set value against the current value). A list row past
            // the model's rows has no row state; its text is still stored.
            if (model_.GetModelMode() == 1 && row >= 0 && static_cast<unsigned>(row) < model_.GetRowCount()) {
                const bool changed = *item.pszText != GetItemText(row, column + 1);
                model_.SetRowState(static_cast<unsigned>(row), changed ? "highlight" : "");
            }
            SetItemText(row, column, *item.pszText);
            auto* combo = qobject_cast<CCellEditorComboBox*>(editor);
            AnnounceEditResult(row, column, combo != nullptr && combo->ClampedToLimit());
        }
        if ((item.mask & LVIF_IMAGE) && item.iImage != -1 && !(style_ & LVS_OWNERDATA) &&
            GetCellImage(row, column) != -1)
            SetCellImage(row, column, item.iImage);
        viewport()->update(GetItemRect(row));
    }
    QWidget* focus = QApplication::focusWidget();
    if (editor && focus && (focus == editor || editor->isAncestorOf(focus))) setFocus(Qt::OtherFocusReason);
    cell_editor_ = nullptr;
    focus = QApplication::focusWidget();
    if (focus && focus != this) OnKillFocus(focus);
    return false;
}

bool CTableListCtrl::NotifyParent(ListDisplayInfo& info) {
    GRID_UI_THREAD();
    if (info.code == LVN_BEGINLABELEDITW) {
        if (OnBeginLabelEdit(info)) return true;
        bool cancel = false;
        if (!destroyed_) emit beginLabelEdit(info, &cancel);
        return cancel;
    }
    if (info.code == LVN_ENDLABELEDITW) {
        int result = 0;
        const bool handled = OnEndCellEdit(info, result);
        // While the grid is being destroyed its parent may be going too.
        if (!handled && !destroyed_) emit endLabelEdit(info);
        return result != 0;
    }
    return false;
}

// ---- what a screen reader hears of an edit --------------------------------------------

namespace {

QString JoinedWords(const QStringList& words) {
    QStringList kept;
    for (const QString& word : words) {
        if (!word.trimmed().isEmpty()) kept << word.trimmed();
    }
    return kept.join(QLatin1Char(' '));
}

}  // namespace

QString CTableListCtrl::RowNameForReader(int row) const {
    // A parameter by its number and name, a trace by its series name; any
    // other row by its first shown cell.
    switch (model_.GetModelMode()) {
        case 1:
            return JoinedWords({GetItemText(row, PN + 1), GetItemText(row, Name + 1)});
        case 2:
            return GetItemText(row, SeriesName + 1).trimmed();
        default:
            return GetItemText(row, header()->logicalIndex(0)).trimmed();
    }
}

QString CTableListCtrl::CellEditorName(int row, int column) const {
    const bool chinese = model_.GetLanguage() == Language::Chinese;
    QString heading = GetColumnHeading(column).trimmed();
    const QString row_name = RowNameForReader(row);
    if (row_name.isEmpty()) return heading;
    return heading + (chinese ? QStringLiteral("，") : QStringLiteral(", ")) + row_name;
}

void CTableListCtrl::AnnounceEditResult(int row, int column, bool clamped) {
    const bool chinese = model_.GetLanguage() == Language::Chinese;
    const QString heading = GetColumnHeading(column).trimmed();
    const QString value = GetItemText(row, column).trimmed();
    QString text;
    if (clamped) {
        text = chinese ? heading + QStringLiteral("已设为限值") + value
                       : heading + QStringLiteral(" set to the limit ") + value;
    } else {
        text = JoinedWords({heading, value});
    }
    // After the focus cell, which the grid's focus speaks first.
    QMetaObject::invokeMethod(
        this, [this, text] { platform::Announce(this, text); }, Qt::QueuedConnection);
}
