#include "tests/fakes/modbus/param_table_map.h"

#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "params/param_table_model.h"

namespace fakes {

ModbusRegisterMap ParamTableRegisterMap(int tableType) {
    ModbusRegisterMap map;
    for (const params::RegisterBlock& block : params::ParamRegisterBlocks(tableType)) {
        for (int a = block.start; a < block.start + block.count; ++a) {
            map.holding_registers[static_cast<std::size_t>(a)] = static_cast<std::uint16_t>(0x4000 + a);
        }
    }
    if (params::ParamRegisterBlocks(tableType).empty()) return map;
    ParamTableModel model;
    model.SetModelMode(1);
    model.SetTableType(tableType);
    model.FillRows();
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        const int row = static_cast<int>(r);
        if (model.GetRowAccessText(row, SetValue) != params::kWritable) continue;
        const int pn = static_cast<int>(*params::ParseWholeNumber(model.GetParamCell(r, PN)));
        std::int64_t value = 0;
        if (model.GetRowKindText(row, SetValue) == params::kEditStyle) {
            const auto low = params::ParseWholeNumber(model.GetParamCell(r, MinValue)).value_or(0);
            const auto high = params::ParseWholeNumber(model.GetParamCell(r, MaxValue)).value_or(low);
            value = params::ParseWholeNumber(model.GetParamCell(r, FactoryDefault)).value_or(low);
            if (value < low || value > high) value = low;
        }
        if (params::IsWideTableType(tableType)) {
            map.SetHolding32(pn, static_cast<std::int32_t>(value));
        } else {
            map.holding_registers[static_cast<std::size_t>(pn)] = static_cast<std::uint16_t>(value);
        }
    }
    return map;
}

ModbusRegisterMap WithParamTable(ModbusRegisterMap map, int tableType) {
    const ModbusRegisterMap params = ParamTableRegisterMap(tableType);
    for (std::size_t a = 10; a < 250; ++a) map.holding_registers[a] = params.holding_registers[a];
    return map;
}

}  // namespace fakes
