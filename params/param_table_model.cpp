#include "params/param_table_model.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr int kParamColumnCount = 12;
constexpr int kTraceColumnCount = 4;
constexpr int kMaxTraceRecords = 6;

struct HeaderText {
    const char* chinese;
    const char* english;
};

constexpr std::array<HeaderText, kParamColumnCount> kParamHeaders{{
    {"参数号P", "No"},
    {"参数组", "Parameter Group"},
    {"参数名", "Parameter Name"},
    {"描述", "Description"},
    {"设置值", "Set Value"},
    {"当前值", "Current Value"},
    {"出厂值", "Factory Default"},
    {"最小值", "Minimum Value"},
    {"最大值", "Maximum Value"},
    {"单位", "Unit"},
    {"修改方式", "Change Mode"},
    {"生效方式", "Effective Mode"},
}};

constexpr std::array<HeaderText, kTraceColumnCount> kTraceHeaders{{
    {"隐藏/显示", "Hide/Show"},
    {"系列名称", "Series Name"},
    {"Y轴刻度", "Y-Axis Scale"},
    {"Y轴偏移", "Y-Axis Offset"},
}};

// States that no caller can reach: a mode, table type or column that the
// owning page never sets or asks for.
[[noreturn]] void ImpossibleState() { std::abort(); }

bool InTableTypeRange(int tableType) { return tableType >= 1 && tableType <= 6; }
bool InChartTableTypeRange(int tableType) { return tableType >= 3 && tableType <= 6; }

// Walks the named value kinds (at most 100, up to the first empty name).
template <typename Catalogue, typename Visit>
void ForEachNamedKind(Catalogue& catalogue, Visit&& visit) {
    for (auto& kind : catalogue.ValueKinds) {
        if (kind.name.empty()) return;
        if (!visit(kind)) return;
    }
}

// The first named value kind with that name, or nullptr.
template <typename Catalogue>
auto FirstKindNamed(Catalogue& catalogue, const std::string& name) -> decltype(&catalogue.ValueKinds[0]) {
    decltype(&catalogue.ValueKinds[0]) found = nullptr;
    ForEachNamedKind(catalogue, [&](auto& entry) {
        if (entry.name != name) return true;
        found = &entry;
        return false;
    });
    return found;
}

// A parameter cell (Member = &ParamRow::Params) or trace cell of a row;
// nullptr for a row or cell out of range.
template <auto Member, typename Rows>
auto CellAt(Rows& rows, unsigned row, int cell) -> decltype(&(rows[0].*Member)[0]) {
    if (row >= rows.size()) return nullptr;
    auto& cells = rows[row].*Member;
    if (cell < 0 || static_cast<size_t>(cell) >= cells.size()) return nullptr;
    return &cells[static_cast<size_t>(cell)];
}

template <auto Member>
std::string ReadCell(const std::vector<ParamRow>& rows, unsigned row, int cell) {
    const std::string* text = CellAt<Member>(rows, row, cell);
    return text ? *text : std::string();
}

template <auto Member>
bool WriteCell(std::vector<ParamRow>& rows, unsigned row, int cell, const std::string& text) {
    std::string* target = CellAt<Member>(rows, row, cell);
    if (target == nullptr) return false;
    *target = text;
    return true;
}

}  // namespace

std::string LanguageSide(const std::string& text, Language language) {
    const auto split = text.find(';');
    if (split == std::string::npos) return text;
    return language == Language::Chinese ? text.substr(0, split) : text.substr(split + 1);
}

ParamRow::ParamRow(const std::array<std::string, kParamCellCount>& params) : Params(params) {}

ParamRow::ParamRow(const std::array<std::string, kTraceCellCount>& trace) : Trace(trace) {}

std::string ParamRow::GetText(int column, int header, Language language, int mode) const {
    if (mode == 1 && column >= 0 && column < kParamColumnCount) {
        if (header != 0) {
            const auto& h = kParamHeaders[static_cast<size_t>(column)];
            return Pick(language, h.english, h.chinese);
        }
        return Params[static_cast<size_t>(column)];
    }
    if (mode == 2 && column >= 0 && column < kTraceColumnCount) {
        if (header != 0) {
            const auto& h = kTraceHeaders[static_cast<size_t>(column)];
            return Pick(language, h.english, h.chinese);
        }
        return Trace[static_cast<size_t>(column)];
    }
    return {};
}

ParamTableModel::ParamTableModel() = default;

ParamTableModel::ParamTableModel(ParamCatalogue&& catalogue) : catalogue_(std::move(catalogue)) {}

ParamTableModel::~ParamTableModel() = default;

int ParamTableModel::GetModelMode() const { return modelMode_.load(); }
void ParamTableModel::SetModelMode(int mode) { modelMode_.store(mode); }
int ParamTableModel::GetTableType() const { return tableType_.load(); }
void ParamTableModel::SetTableType(int tableType) { tableType_.store(tableType); }
Language ParamTableModel::GetLanguage() const { return language_.load(); }
void ParamTableModel::SetLanguage(Language language) { language_.store(language); }
int ParamTableModel::PassCount() const { return passCount_; }
int ParamTableModel::RowRepeatCount() const { return rowRepeatCount_; }

unsigned ParamTableModel::GetRowCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<unsigned>(rows_.size());
}

int ParamTableModel::GetColumnCount(int mode) {
    if (mode == 1) return kParamColumnCount;
    if (mode == 2) return kTraceColumnCount;
    return 0;
}

std::string ParamTableModel::GetColumnHeader(int column, Language language, int mode) {
    return ParamRow().GetText(column, 1, language, mode);
}

std::string ParamTableModel::GetCellText(unsigned row, int column) const {
    const int mode = GetModelMode();
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return kOutOfBound;
    return rows_[row].GetText(column, 0, Language::Chinese, mode);
}

void ParamTableModel::FillRows() {
    const int mode = GetModelMode();
    const int tableType = GetTableType();
    const Language language = GetLanguage();

    std::vector<ParamRow> rows;
    if (mode == 1) {
        if (!InTableTypeRange(tableType)) ImpossibleState();
        const ParamTable& table = catalogue_.ParamTables[static_cast<size_t>(tableType) + 1];
        for (const CatalogueRow& source : table) {
            if (source[PN].empty()) break;
            std::array<std::string, kParamCellCount> cells;
            for (size_t c = 0; c < cells.size(); ++c) cells[c] = LanguageSide(source[c], language);
            rows.emplace_back(cells);
        }
    } else if (mode == 2) {
        if (!InChartTableTypeRange(tableType)) ImpossibleState();
        const ChartPresetTable& preset = catalogue_.ChartPresets[static_cast<size_t>(tableType - 3)];
        for (int record = 0; record < kMaxTraceRecords; ++record) {
            std::array<std::string, kTraceCellCount> cells;
            for (int c = 0; c < kTraceCellCount; ++c) {
                const int text = record * kTraceCellCount + c;
                cells[static_cast<size_t>(c)] = LanguageSide(preset[static_cast<size_t>(text / kChartPresetCells)]
                                                                   [static_cast<size_t>(text % kChartPresetCells)],
                                                             language);
            }
            if (cells[Show].empty()) break;
            rows.emplace_back(cells);
        }
    }
    // RowRepeatCount is 0 throughout the program: the rows are taken once.

    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
}

std::optional<ParamRow> ParamTableModel::GetRow(unsigned row) const {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return std::nullopt;
    return rows_[row];
}

std::vector<ParamRow> ParamTableModel::GetRows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::string ParamTableModel::GetParamCell(unsigned row, int cell) const {
    std::lock_guard lock(mutex_);
    return ReadCell<&ParamRow::Params>(rows_, row, cell);
}

bool ParamTableModel::SetParamCell(unsigned row, int cell, const std::string& text) {
    std::lock_guard lock(mutex_);
    return WriteCell<&ParamRow::Params>(rows_, row, cell, text);
}

std::string ParamTableModel::GetTraceCell(unsigned row, int cell) const {
    std::lock_guard lock(mutex_);
    return ReadCell<&ParamRow::Trace>(rows_, row, cell);
}

bool ParamTableModel::SetTraceCell(unsigned row, int cell, const std::string& text) {
    std::lock_guard lock(mutex_);
    return WriteCell<&ParamRow::Trace>(rows_, row, cell, text);
}

std::string ParamTableModel::GetRowState(unsigned row) const { return GetParamCell(row, RowState); }

bool ParamTableModel::SetRowState(unsigned row, const std::string& state) { return SetParamCell(row, RowState, state); }

const ParamCatalogue& ParamTableModel::Catalogue() const { return catalogue_; }

int ParamTableModel::OptionIndexLookup(const std::string& kind, const std::string& text) const {
    std::lock_guard lock(mutex_);
    int found = -1;
    ForEachNamedKind(catalogue_, [&](const ValueKind& entry) {
        if (entry.name != kind) return true;
        for (size_t j = 0; j < entry.options.size(); ++j) {
            const std::string& option = entry.options[j];
            const auto split = option.find(';');
            const bool match = split == std::string::npos ? option == text
                                                          : option.compare(0, split, text) == 0 ||
                                                                option.compare(split + 1, std::string::npos, text) == 0;
            if (match) {
                found = static_cast<int>(j);
                return false;
            }
        }
        return true;
    });
    return found;
}

std::string ParamTableModel::OptionTextByIndex(const std::string& kind, int index) const {
    const Language language = GetLanguage();
    std::lock_guard lock(mutex_);
    const ValueKind* entry = FirstKindNamed(catalogue_, kind);
    if (entry == nullptr || index < 0 || static_cast<size_t>(index) >= entry->options.size()) return {};
    return LanguageSide(entry->options[static_cast<size_t>(index)], language);
}

std::vector<std::string> ParamTableModel::KindOptions(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> options;
    ForEachNamedKind(catalogue_, [&](const ValueKind& entry) {
        if (entry.name == kind) options.insert(options.end(), entry.options.begin(), entry.options.end());
        return true;
    });
    return options;
}

int ParamTableModel::KindOptionCount(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    const ValueKind* entry = FirstKindNamed(catalogue_, kind);
    return entry == nullptr ? -1 : static_cast<int>(entry->options.size());
}

int ParamTableModel::AppendKindOption(const std::string& kind, const std::string& option) {
    std::lock_guard lock(mutex_);
    ValueKind* entry = FirstKindNamed(catalogue_, kind);
    if (entry == nullptr) return -1;
    entry->options.push_back(option);
    return static_cast<int>(entry->options.size());
}

std::string ParamTableModel::GetRowKindText(int row, int column) const {
    const int mode = GetModelMode();
    const int tableType = GetTableType();
    if (mode == 1) {
        if (column != catalogue_.RowKinds.KeyColumns || !InTableTypeRange(tableType)) ImpossibleState();
        if (row < 0 || row >= kParamTableRows) return {};
        return catalogue_.RowKinds.Types[static_cast<size_t>(tableType - 1)].EditorKinds[static_cast<size_t>(row)];
    }
    if (mode == 2) {
        const ChartKeyColumns& keys = catalogue_.ChartKeys;
        for (size_t i = 0; i < keys.Columns.size(); ++i) {
            if (keys.Columns[i] != column) continue;
            if (tableType == 3) {
                if (row < 0 || static_cast<size_t>(row) >= keys.TwoTraceKinds[i].size()) return {};
                return keys.TwoTraceKinds[i][static_cast<size_t>(row)];
            }
            if (tableType >= 4 && tableType <= 6) {
                if (row < 0 || static_cast<size_t>(row) >= keys.SixTraceKinds[i].size()) return {};
                return keys.SixTraceKinds[i][static_cast<size_t>(row)];
            }
        }
    }
    ImpossibleState();
}

std::string ParamTableModel::GetRowAccessText(int row, int /*column*/) const {
    const int tableType = GetTableType();
    if (GetModelMode() != 1 || !InTableTypeRange(tableType)) ImpossibleState();
    if (row < 0 || row >= kParamTableRows) return {};
    return catalogue_.RowKinds.Types[static_cast<size_t>(tableType - 1)].AccessTexts[static_cast<size_t>(row)];
}

int ParamTableModel::GetKeyColumnCount() const {
    switch (GetModelMode()) {
        case 0:
            return -1;
        case 1:
            return 1;
        case 2:
            return static_cast<int>(catalogue_.ChartKeys.Columns.size());
        default:
            ImpossibleState();
    }
}

int ParamTableModel::GetKeyColumn(int index) const {
    switch (GetModelMode()) {
        case 0:
            return -1;
        case 1:
            return index == 0 ? catalogue_.RowKinds.KeyColumns : -1;
        case 2: {
            const auto& columns = catalogue_.ChartKeys.Columns;
            return index >= 0 && static_cast<size_t>(index) < columns.size() ? columns[static_cast<size_t>(index)] : -1;
        }
        default:
            ImpossibleState();
    }
}

int ParamTableModel::GetKeyColumnIndex(int column) const {
    const int count = GetKeyColumnCount();
    for (int i = 0; i < count; ++i) {
        if (GetKeyColumn(i) == column) return i;
    }
    ImpossibleState();
}
