// The catalogue the tests of one program read: it is built once, on first
// use, because building it fills every table.
#pragma once

#include <memory>

#include "catalogue/param_catalogue.h"

namespace test_support {

inline const ParamCatalogue& Catalogue() {
    static const auto catalogue = std::make_unique<ParamCatalogue>();
    return *catalogue;
}

}  // namespace test_support
