#include "grid/model_columns.h"

#include "grid/column_trait_combo.h"
#include "grid/table_list_ctrl.h"

namespace {
// The combo trait only needs items to exist; it fills its list from the catalogue.
constexpr int kPlaceholderItems = 100;
}  // namespace

int InsertModelColumns(CTableListCtrl& grid, std::span<const int> widths) {
    const ParamTableModel& model = grid.GetModel();
    const int mode = model.GetModelMode();
    const Language language = model.GetLanguage();
    const int columns = ParamTableModel::GetColumnCount(mode);
    const int keys = model.GetKeyColumnCount();
    int inserted = 0;
    for (int c = 0; c < columns; ++c) {
        std::unique_ptr<CColumnTrait> trait;
        for (int k = 0; k < keys; ++k) {
            if (model.GetKeyColumn(k) != c) continue;
            auto combo = std::make_unique<CColumnTraitCombo>();
            combo->SetStyle(grid::CBS_DROPDOWNLIST);
            for (int i = 0; i < kPlaceholderItems; ++i) combo->AddItem(i, QStringLiteral("text0"));
            trait = std::move(combo);
        }
        const int width = static_cast<size_t>(c) < widths.size() ? widths[static_cast<size_t>(c)] : -1;
        if (grid.InsertColumnTrait(c + 1, QString::fromStdString(ParamTableModel::GetColumnHeader(c, language, mode)),
                                   grid::LVCFMT_LEFT, width, c, std::move(trait)) != -1)
            ++inserted;
    }
    return inserted;
}
