#include "catalogue/param_catalogue.h"

void FillIoModuleTables(ParamCatalogue&) {}
