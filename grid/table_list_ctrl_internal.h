#pragma once

// What the files of CTableListCtrl share: the thread check and the sizes of
// the list's own drawing.

#include "platform/qt/ui_call.h"

class QAction;
class QMenu;
class QString;

// Every grid call belongs to the user-interface thread.
#define GRID_UI_THREAD() \
    Q_ASSERT_X(platform::IsUiThread(), "CTableListCtrl", "grid used outside the user-interface thread")

namespace grid::detail {

inline constexpr int kTextPadding = 6;
inline constexpr int kLabelTextPadding = 2;
inline constexpr int kStateBoxWidth = 16;
inline constexpr int kTooltipChars = 79;

// A popup menu item whose data is its command id.
QAction* AddMenuItem(QMenu& menu, int id, const QString& text);

// The wait cursor while the grid sorts, groups or moves rows.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace grid::detail
