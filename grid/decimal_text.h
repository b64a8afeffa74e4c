#pragma once

// Decimal integers in cell texts, read the way the original's C library read
// them: leading white space, an optional sign, then digits up to the first
// other character; a text without digits is 0. The value is taken in 64 bits
// and saturates at the 64-bit limits, so a long digit string never wraps.

#include <QStringView>
#include <cstdint>

namespace grid {

std::int64_t ParseDecimal(QStringView text);

}  // namespace grid
