#include "catalogue/motor_driver_rows.h"

#include <string>

namespace motor_tables {

namespace {

constexpr const char* kModifyDirectly = "直接修改;Modify Directly";

const char* EffectText(Effect effect) {
    switch (effect) {
        case Effect::Immediately:
            return "立即生效;Take Effect Immediately";
        case Effect::NextEnable:
            return "下次使能生效;Next enable takes effect";
        case Effect::NextEnableStop:
            return "下次使能生效;Next enable takes effect.";
        case Effect::AfterReboot:
            return "重启生效;Takes effect after reboot.";
    }
    return "";
}

// One of the three rows of a program step; the step number goes between the
// square brackets of the name and of both halves of the description.
struct StepRow {
    const char* nameTail;     // after "program_block_step[k]"
    const char* chineseTail;  // after "程序步[k]"
    const char* englishTail;  // after "Program block step[k]"
    const char* factoryDefault;
    const char* minValue;
    const char* maxValue;
    const char* unit;
};

constexpr StepRow kStepRows[] = {
    {".Xtarget", ".目标位置", ".target position", "0", "-2147483647", "2147483647", "lu"},
    {".Vtarget", ".目标速度", ".target velocity", "1", "1", "2147483647", "lu/s"},
    {".delay", ".延时", ".dwell time", "0", "0", "65535", "ms"},
};

constexpr int kProgramSteps = 16;

void WriteRow(ParamCatalogue& catalogue, int tableType, int row, const std::string& pn, const std::string& name,
              const std::string& description, const char* factoryDefault, const char* minValue, const char* maxValue,
              const char* unit, Effect effect, const char* editorKind) {
    CatalogueRow& cells = TableOf(catalogue, tableType).at(static_cast<size_t>(row));
    cells[PN] = pn;
    cells[Name] = name;
    cells[Description] = description;
    cells[SetValue].clear();
    cells[CurrentValue].clear();
    cells[FactoryDefault] = factoryDefault;
    cells[MinValue] = minValue;
    cells[MaxValue] = maxValue;
    cells[Unit] = unit;
    cells[ChangeMode] = kModifyDirectly;
    cells[EffectiveMode] = EffectText(effect);
    cells[RowState].clear();
    RowKindSet& kinds = KindsOf(catalogue, tableType);
    kinds.EditorKinds.at(static_cast<size_t>(row)) = editorKind;
    kinds.AccessTexts.at(static_cast<size_t>(row)) = kWritable;
}

}  // namespace

ParamTable& TableOf(ParamCatalogue& catalogue, int tableType) {
    return catalogue.ParamTables.at(static_cast<size_t>(tableType) + 1);
}

RowKindSet& KindsOf(ParamCatalogue& catalogue, int tableType) {
    return catalogue.RowKinds.Types.at(static_cast<size_t>(tableType - 1));
}

void WriteListedRows(ParamCatalogue& catalogue, int tableType, std::span<const ListedRow> rows) {
    for (const ListedRow& r : rows) {
        WriteRow(catalogue, tableType, r.row, r.pn, r.name, r.description, r.factoryDefault, r.minValue, r.maxValue,
                 r.unit, r.effect, r.editorKind);
    }
}

void WriteGroups(ParamCatalogue& catalogue, int tableType, std::span<const GroupRange> ranges) {
    ParamTable& table = TableOf(catalogue, tableType);
    for (const GroupRange& range : ranges) {
        for (int row = range.first; row <= range.last; ++row) {
            table.at(static_cast<size_t>(row))[Group] = range.group;
        }
    }
}

void WriteProgramBlock(ParamCatalogue& catalogue, int tableType, int firstRow, int firstPn) {
    int row = firstRow;
    int pn = firstPn;
    for (int step = 1; step <= kProgramSteps; ++step) {
        const std::string k = "[" + std::to_string(step) + "]";
        for (const StepRow& s : kStepRows) {
            std::string name = "program_block_step";
            name += k;
            name += s.nameTail;
            std::string description = "程序步";
            description += k;
            description += s.chineseTail;
            description += ";Program block step";
            description += k;
            description += s.englishTail;
            WriteRow(catalogue, tableType, row, std::to_string(pn), name, description, s.factoryDefault, s.minValue,
                     s.maxValue, s.unit, Effect::Immediately, kEditStyle);
            ++row;
            pn += 2;
        }
    }
}

}  // namespace motor_tables
