#include "catalogue/param_catalogue.h"

void FillEncoderTable(ParamCatalogue&) {}
