#pragma once

// Decimal integers in cell texts, read as strtoll reads them in base 10 in
// the C locale: leading white space, an optional sign, then digits up to the
// first other character; a text without digits is 0. The value is taken in
// 64 bits and saturates at the 64-bit limits, so a long digit string never
// wraps.

#include <QStringView>
#include <cstdint>

namespace grid {

std::int64_t ParseDecimal(QStringView text);

}  // namespace grid
