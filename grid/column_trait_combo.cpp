#include "grid/column_trait_combo.h"

#include "grid/cell_editor_combo_box.h"
#include "grid/decimal_text.h"
#include "grid/table_list_ctrl.h"

#include <algorithm>
#include <limits>

using namespace grid;

CColumnTraitCombo::~CColumnTraitCombo() = default;

int CColumnTraitCombo::OnClickEditStart(CTableListCtrl& grid, int row, int column, QPoint point, bool dblClick) {
    const int answer = CColumnTraitImage::OnClickEditStart(grid, row, column, point, dblClick);
    if (open_on_double_click_ && dblClick && answer == 0 && row != -1 && column != -1 && !grid.IsCellEditorOpen())
        return 1;
    return answer;
}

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
    combo_style_ = kind == "edit_style" ? kComboStyleEditable : kComboStyleList;
    if (model.GetModelMode() == 1 && model.GetRowAccessText(modelRow, column - 1) == "read_only") return nullptr;

    editor_ = CreateEditor(grid, row, column, combo_style_, rect);
    if (!editor_) return nullptr;
    const QString cellText = grid.GetItemText(row, column);
    if (item_list_.empty()) {
        editor_->SetEditorText(cellText);
    } else {
        LoadList(item_list_, -1, grid, row, column);
        const int found = editor_->FindStringPrefix(cellText);
        if (found >= 0)
            editor_->setCurrentIndex(found);
        else
            editor_->SetEditorText(cellText);
    }
    return editor_;
}

void CColumnTraitCombo::OnEditEnd() { editor_ = nullptr; }

CCellEditorComboBox* CColumnTraitCombo::CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style,
                                                     const QRect& rect) {
    auto* editor = new CCellEditorComboBox(row, column, max_width_, max_visible_items_, show_drop_down_);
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
        editor->min_text_ = QString::fromStdString(model.GetParamCell(index, MinValue));
        editor->max_text_ = QString::fromStdString(model.GetParamCell(index, MaxValue));
        editor->editor_kind_ = QStringLiteral("edit_style");
    }
    return editor;
}

void CColumnTraitCombo::LoadList(const ItemList& items, int select, CTableListCtrl& grid, int row, int column) {
    if (!editor_) return;
    editor_->setUpdatesEnabled(false);
    const auto [modelRow, kind] = ModelRowAndKind(grid, row, column);
    const ParamTableModel& model = grid.GetModel();
    const Language language = model.GetLanguage();
    // Each entry carries the key of the item at its position, which nothing reads.
    auto key = items.begin();
    int position = 0;
    for (const std::string& option : model.KindOptions(kind)) {
        const std::intptr_t data = key != items.end() ? key->first : position;
        editor_->addItem(QString::fromStdString(LanguageSide(option, language)), QVariant::fromValue<qlonglong>(data));
        if (key != items.end()) ++key;
        ++position;
    }
    editor_->setUpdatesEnabled(true);
    editor_->update();
    if (select != -1) editor_->setCurrentIndex(select);
}
