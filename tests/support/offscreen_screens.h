#pragma once

// The test program's application on Qt's offscreen platform with screens of
// given sizes, side by side from left to right. It must be the first use of
// the application in the program (the screens are read when it is made).

#include <QSize>
#include <vector>

class QApplication;
class QScreen;

namespace test_support {

QApplication& AppWithScreens(const std::vector<QSize>& sizes);

// The screen of that size, or null.
QScreen* ScreenOfSize(QSize size);

}  // namespace test_support
