#pragma once

// What the guide's scene program does on the X screen: waits, finds the open
// message box, answers it, and saves a window with the frame the window
// manager drew around it, as the X server shows it.

#include <QString>
#include <chrono>
#include <functional>

class QMessageBox;
class QWidget;

namespace guide {

// Processes events until `done` holds or `timeout` passes; whether it holds.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Processes events for `duration`.
void Spin(std::chrono::milliseconds duration);

// The message box that is shown on the screen now; nullptr when none.
QMessageBox* OpenBox();
// Waits for a box to show and be framed.
QMessageBox* WaitForBox();
// Presses the box's Yes (or OK) button, or its No (or Cancel) button.
void AnswerBox(QMessageBox* box, bool yes);

// Brings the window to the front, puts the mouse pointer where it hides
// nothing (unless `keep_pointer`), lets the screen settle and writes the
// window with its frame to `path` (PNG), on a white picture at least 640
// pixels wide. Fails when the window is not framed
// or the file cannot be written.
bool CaptureWindow(QWidget* window, const QString& path, bool keep_pointer = false);

// Moves the X pointer to a point of the screen.
bool MovePointer(int x, int y);

}  // namespace guide
