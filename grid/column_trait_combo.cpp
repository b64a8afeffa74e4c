#include "grid/column_trait_combo.h"

#include "grid/cell_editor_combo_box.h"
#include "grid/decimal_text.h"
#include "grid/table_list_ctrl.h"

#include <algorithm>
#include <limits>

using namespace grid;

CColumnTraitCombo::~CColumnTraitCombo() = default;

void CColumnTraitCombo::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

std::pair<int, std::string> CColumnTraitCombo::ModelRowAndKind(CTableListCtrl& grid, int row, int column) const {
    // The row label holds the model row as decimal text; the trace lists hold
    // their Show text there, which reads as row 0 (their kinds depend on the
    // column only).
    const std::int64_t value = ParseDecimal(grid.GetItemText(row, 0));
    const int modelRow = static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return {modelRow, grid.GetModel().GetRowKindText(modelRow, column - 1)};
}

QWidget* CColumnTraitCombo::OnEditBegin(CTableListCtrl& grid, int row, int column) {
    const QRect rect = GetCellEditRect(grid, row, column);
    const ParamTableModel& model = grid.GetModel();
    const auto [modelRow, kind] = ModelRowAndKind(grid, row, column);
    model.GetKeyColumnIndex(column - 1);  // ends the process for a column that takes no value
    m_ComboStyle = kind == "edit_style" ? kComboStyleEditable : kComboStyleList;
    if (model.GetModelMode() == 1 && model.GetRowAccessText(modelRow, column - 1) == "read_only") return nullptr;

    m_Editor = CreateEditor(grid, row, column, m_ComboStyle, rect);
    if (!m_Editor) return nullptr;
    const QString cellText = grid.GetItemText(row, column);
    if (m_ItemList.empty()) {
        m_Editor->SetEditorText(cellText);
    } else {
        LoadList(m_ItemList, -1, grid, row, column);
        const int found = m_Editor->FindStringPrefix(cellText);
        if (found >= 0)
            m_Editor->setCurrentIndex(found);
        else
            m_Editor->SetEditorText(cellText);
    }
    return m_Editor;
}

void CColumnTraitCombo::OnEditEnd() { m_Editor = nullptr; }

CCellEditorComboBox* CColumnTraitCombo::CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style,
                                                     const QRect& rect) {
    auto* editor = new CCellEditorComboBox(row, column, m_MaxWidth, m_MaxVisibleItems, m_ShowDropDown);
    if (!editor->Create(style | WS_CHILD, rect, grid, 0)) {
        delete editor;
        return nullptr;
    }
    if (grid.GetColumnFormat(column) == LVCFMT_RIGHT) editor->SetRightAligned();
    editor->setFont(grid.GetCellFont());
    const auto [modelRow, kind] = ModelRowAndKind(grid, row, column);
    if (kind == "edit_style") {
        const ParamTableModel& model = grid.GetModel();
        const unsigned index = modelRow < 0 ? std::numeric_limits<unsigned>::max() : static_cast<unsigned>(modelRow);
        editor->m_MinText = QString::fromStdString(model.GetParamCell(index, MinValue));
        editor->m_MaxText = QString::fromStdString(model.GetParamCell(index, MaxValue));
        editor->m_EditorKind = QStringLiteral("edit_style");
    }
    return editor;
}

void CColumnTraitCombo::LoadList(const ItemList& items, int select, CTableListCtrl& grid, int row, int column) {
    if (!m_Editor) return;
    m_Editor->setUpdatesEnabled(false);
    const auto [modelRow, kind] = ModelRowAndKind(grid, row, column);
    const ParamTableModel& model = grid.GetModel();
    const Language language = model.GetLanguage();
    // Each entry carries the key of the item at its position, which nothing reads.
    auto key = items.begin();
    int position = 0;
    for (const std::string& option : model.KindOptions(kind)) {
        const std::intptr_t data = key != items.end() ? key->first : position;
        m_Editor->addItem(QString::fromStdString(LanguageSide(option, language)), QVariant::fromValue<qlonglong>(data));
        if (key != items.end()) ++key;
        ++position;
    }
    m_Editor->setUpdatesEnabled(true);
    m_Editor->update();
    if (select != -1) m_Editor->setCurrentIndex(select);
}
