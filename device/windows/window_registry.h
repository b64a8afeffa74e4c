#pragma once

// The debug-window classes by device family, one entry per class. The
// opening looks the family of the selected device up here; a family without
// an entry opens no window.

#include <vector>

struct ConnectionInfo;

namespace device {

class DebugWindowFrame;

// In the order of the main window's window-place tables.
enum class WindowFamily { DigitalIo16 = 0, MixedIo = 1, Encoder = 2, MotorDriver = 3 };

struct WindowClassEntry {
    WindowFamily family;
    const char* class_name;
    int dialog_id;
    // A new window with its own copy of the record and no parent; the
    // opener then calls Create, shows it and starts its session.
    DebugWindowFrame* (*make)(const ConnectionInfo& info);
};

const std::vector<WindowClassEntry>& WindowRegistry();
// Null when the family has no window class (yet).
const WindowClassEntry* FindWindowClass(WindowFamily family);

}  // namespace device
