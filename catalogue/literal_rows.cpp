#include "catalogue/literal_rows.h"

std::size_t AppendLiteralRows(ParamCatalogue& catalogue, int tableType, std::size_t firstRow,
                              std::span<const LiteralRow> rows, const SharedCells& shared) {
    ParamTable& table = catalogue.ParamTables[static_cast<std::size_t>(tableType) + 1];
    RowKindSet& kinds = catalogue.RowKinds.Types[static_cast<std::size_t>(tableType - 1)];
    std::size_t r = firstRow;
    for (const LiteralRow& row : rows) {
        CatalogueRow& cells = table.at(r);
        cells[PN] = row.pn;
        cells[Group] = row.group;
        cells[Name] = row.name;
        cells[Description] = row.description;
        cells[SetValue] = row.initialValue;
        cells[CurrentValue] = row.initialValue;
        cells[FactoryDefault] = row.factoryDefault;
        cells[MinValue] = row.minValue;
        cells[MaxValue] = row.maxValue;
        cells[Unit] = row.unit;
        cells[ChangeMode] = shared.changeMode;
        cells[EffectiveMode] = shared.effectiveMode;
        kinds.EditorKinds.at(r) = row.editorKind;
        kinds.AccessTexts.at(r) = shared.access;
        ++r;
    }
    return r;
}
