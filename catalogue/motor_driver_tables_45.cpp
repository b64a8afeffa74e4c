#include "catalogue/param_catalogue.h"

void FillMotorDriverTables45(ParamCatalogue&) {}
