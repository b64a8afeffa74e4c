// CTableListCtrl: the column layout (order, visibility, widths) saved to and
// restored from a column-state store, with its profiles and default layout.

#include "grid/table_list_ctrl.h"

#include "grid/column_trait.h"
#include "grid/grid_item_store.h"
#include "grid/state/column_state_section.h"
#include "grid/state/setting_text.h"
#include "grid/table_list_ctrl_internal.h"

#include <QHeaderView>
#include <algorithm>
#include <optional>
#include <string>

using namespace grid;

namespace {

std::string Entry(const char* name, int position) { return std::string(name) + "_" + std::to_string(position); }

// An integer entry of the store; nothing when it is absent or does not parse.
std::optional<int> ReadInt(CColumnStateSection& store, const std::string& name) {
    return grid::state::ParseInt(store.GetSetting(name, std::string()));
}

}  // namespace

void CTableListCtrl::SetupColumnConfig(CColumnStateSection* store, bool owned) {
    GRID_UI_THREAD();
    if (owns_column_config_ && column_config_ != store) delete column_config_;
    column_config_ = store;
    owns_column_config_ = owned && store;
    if (!store) return;
    if (auto* defaults = dynamic_cast<CColumnStateSectionDefault*>(store); defaults && !defaults->HasDefaultConfig())
        SaveState(defaults->GetDefaultConfig());
    LoadState(*store);
}

void CTableListCtrl::SaveState(CColumnStateSection& store) {
    GRID_UI_THREAD();
    store.RemoveCurrentConfig();
    int saved = 0;
    for (int column : GetColumnOrderArray()) {
        if (!IsColumnVisible(column)) continue;
        store.SetIntSetting(Entry("ColumnData", saved), GetColumnData(column));
        SaveColumnWidth(saved, column, store);
        ++saved;
    }
    store.SetIntSetting("ColumnCount", saved);
}

void CTableListCtrl::SaveColumnWidth(int position, int column, CColumnStateSection& store) {
    store.SetIntSetting(Entry("ColumnWidth", position), GetColumnWidth(column));
}

void CTableListCtrl::LoadColumnWidth(int position, int column, CColumnStateSection& store) {
    const std::optional<int> width = ReadInt(store, Entry("ColumnWidth", position));
    if (!width) return;
    // A stored width stays inside the column's own limits.
    int value = std::max(*width, 0);
    if (const CColumnTrait* trait = GetColumnTrait(column)) {
        const ColumnState& state = trait->column_state_;
        if (state.MinWidth >= 0) value = std::max(value, state.MinWidth);
        if (state.MaxWidth >= 0) value = std::min(value, state.MaxWidth);
    }
    if (value == 0) return;
    in_header_change_ = true;
    ApplyColumnWidth(column, value);
    in_header_change_ = false;
}

void CTableListCtrl::LoadState(CColumnStateSection& store) {
    GRID_UI_THREAD();
    // No save hook runs while the layout is restored.
    CColumnStateSection* const installed = column_config_;
    column_config_ = nullptr;
    setUpdatesEnabled(false);

    const int columns = GetColumnCount();
    // More saved columns than the grid has cannot be placed.
    const int count = std::clamp(ReadInt(store, "ColumnCount").value_or(0), 0, columns);
    std::vector<int> order(static_cast<size_t>(columns), -1);
    std::vector<bool> placed(static_cast<size_t>(columns), false);
    int next = columns - 1;
    auto place = [&](int column) {
        placed[static_cast<size_t>(column)] = true;
        order[static_cast<size_t>(next--)] = column;
        CColumnTrait* trait = GetColumnTrait(column);
        if (!trait) return;
        trait->column_state_.Visible = true;
        if (GetColumnWidth(column) == 0) {
            // A hidden column comes back with the width it had.
            const int width =
                trait->column_state_.OrgWidth > 0 ? trait->column_state_.OrgWidth : header()->defaultSectionSize();
            in_header_change_ = true;
            ApplyColumnWidth(column, width);
            in_header_change_ = false;
        }
    };
    for (int position = count - 1; position >= 0; --position) {
        const std::optional<int> data = ReadInt(store, Entry("ColumnData", position));
        if (!data) continue;
        for (int column = 0; column < columns; ++column) {
            if (placed[static_cast<size_t>(column)] || IsColumnAlwaysHidden(column) || GetColumnData(column) != *data)
                continue;
            place(column);
            if (IsColumnResizable(column)) LoadColumnWidth(position, column, store);
            break;
        }
    }
    for (int column = columns - 1; column >= 0; --column)
        if (!placed[static_cast<size_t>(column)] && IsColumnAlwaysVisible(column)) place(column);
    if (next < columns - 1) {
        for (int column = columns - 1; column >= 0; --column) {
            if (placed[static_cast<size_t>(column)]) continue;
            placed[static_cast<size_t>(column)] = true;
            order[static_cast<size_t>(next--)] = column;
            if (CColumnTrait* trait = GetColumnTrait(column)) {
                ColumnState& state = trait->column_state_;
                state.OrgPosition = -1;
                state.OrgWidth = GetColumnWidth(column);
                state.Visible = false;
            }
            in_header_change_ = true;
            ApplyColumnWidth(column, 0);
            in_header_change_ = false;
        }
        SetColumnOrderArray(order);
    }

    column_config_ = installed;
    setUpdatesEnabled(true);
    viewport()->update();
}

bool CTableListCtrl::HasColumnsReset(QString& title) {
    auto* defaults = dynamic_cast<CColumnStateSectionDefault*>(column_config_);
    if (!defaults || !defaults->HasDefaultConfig()) return false;
    title = QStringLiteral("Reset columns");
    return true;
}

void CTableListCtrl::ResetColumnsDefault() {
    auto* defaults = dynamic_cast<CColumnStateSectionDefault*>(column_config_);
    if (!defaults) return;
    defaults->ResetConfigDefault();
    LoadState(*defaults);
}

void CTableListCtrl::GetColumnProfiles(QString& active, QStringList& profiles, QString& title) {
    auto* store = dynamic_cast<CColumnStateSectionProfiles*>(column_config_);
    if (!store) return;
    store->GetSectionName();  // resolves the active profile
    std::vector<std::string> names;
    store->GetProfiles(names);
    for (const std::string& name : names) profiles.push_back(QString::fromStdString(name));
    active = QString::fromStdString(store->GetActiveProfile());
    title = QStringLiteral("Column Profiles");
}

void CTableListCtrl::SwitchColumnProfile(const QString& profile) {
    auto* store = dynamic_cast<CColumnStateSectionProfiles*>(column_config_);
    if (!store) return;
    SaveState(*store);
    if (!store->SetActiveProfile(profile.toStdString())) return;
    LoadState(*store);
}

void CTableListCtrl::SaveStateOnColumnShow() {
    if (column_config_) SaveState(*column_config_);
}

void CTableListCtrl::SaveStateOnColumnResize() {
    if (column_config_) SaveState(*column_config_);
}

void CTableListCtrl::SaveStateOnKillFocus() {
    if (column_config_) SaveState(*column_config_);
}
