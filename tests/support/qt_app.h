#pragma once

#include <functional>

class QApplication;

namespace test_support {

// The one QApplication of a test program, made on first use.
QApplication& App();

// Runs the event loop until `done` holds or `ms` have passed; whether it
// holds.
bool WaitFor(const std::function<bool()>& done, int ms = 30000);

}  // namespace test_support
