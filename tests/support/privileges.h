#pragma once

namespace test_support {

// Drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from this process, so that
// even root obeys file permissions. Use it in a forked child (death test).
bool DropFileAccessOverride();

}  // namespace test_support
