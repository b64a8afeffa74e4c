#include "catalogue/param_catalogue.h"

RowKindTable::RowKindTable() = default;

ChartKeyColumns::ChartKeyColumns() = default;

ParamCatalogue::ParamCatalogue() {
    FillIoModuleTables(*this);
    FillEncoderTable(*this);
    FillMotorDriverTables45(*this);
    FillMotorDriverTable6(*this);
}
