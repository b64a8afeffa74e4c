#include "chart/waveform/trace_list.h"

#include "grid/column_trait_combo.h"
#include "grid/row_trait.h"
#include "grid/table_list_ctrl_groups.h"

#include <memory>

namespace waveform {

namespace {

// The in-place editor loads the real options of the row's value kind; the
// trait only needs enough items to open as a drop-down list.
constexpr int kComboPlaceholderItems = 100;
constexpr int kChartMode = 2;

}  // namespace

void FillTraceList(CTableListCtrlGroups& list, Language language, TraceRowData row_data) {
    ParamTableModel& model = list.GetModel();
    list.DeleteAllItems();
    while (list.GetColumnCount() > 0) list.DeleteColumn(list.GetColumnCount() - 1);
    list.SetDefaultRowTrait(std::make_unique<CRowTraitThemed>());
    list.EnableVisualStyles(true);
    list.InsertHiddenLabelColumn();
    const int columns = ParamTableModel::GetColumnCount(kChartMode);
    const auto& widths = model.Catalogue().ChartColumnWidths;
    for (int c = 0; c < columns; ++c) {
        std::unique_ptr<CColumnTrait> trait;
        if (c == Show || c == YScale || c == YOffset) {
            auto combo = std::make_unique<CColumnTraitCombo>();
            combo->SetStyle(grid::CBS_DROPDOWNLIST);
            // Its choice opens by a double click too, as the parameter
            // grid's option cells do.
            combo->SetOpenOnDoubleClick(true);
            for (int k = 0; k < kComboPlaceholderItems; ++k) combo->AddItem(k, QStringLiteral("text0"));
            trait = std::move(combo);
        }
        list.InsertColumnTrait(c + 1, QString::fromStdString(ParamTableModel::GetColumnHeader(c, language, kChartMode)),
                               grid::LVCFMT_LEFT, widths[static_cast<std::size_t>(c)], c, std::move(trait));
    }
    model.FillRows();
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        const int item = list.InsertItem(list.GetItemCount(), QString::fromStdString(model.GetCellText(r, 0)));
        for (int c = 0; c < columns; ++c)
            list.SetItemText(item, c + 1, QString::fromStdString(model.GetCellText(r, c)));
        if (row_data == TraceRowData::kModelRow) list.SetItemData(item, static_cast<std::intptr_t>(r));
    }
}

}  // namespace waveform
