#include "catalogue/param_catalogue.h"

void FillMotorDriverTable6(ParamCatalogue&) {}
