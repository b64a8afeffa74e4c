#pragma once

class QApplication;

namespace test_support {

// The one QApplication of a test program, made on first use.
QApplication& App();

}  // namespace test_support
