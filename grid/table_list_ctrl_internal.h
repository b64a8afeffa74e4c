#pragma once

// What the files of CTableListCtrl share: the thread check and the sizes of
// the list's own drawing.

#include "platform/qt/ui_call.h"

// Every grid call belongs to the user-interface thread.
#define GRID_UI_THREAD() \
    Q_ASSERT_X(platform::IsUiThread(), "CTableListCtrl", "grid used outside the user-interface thread")

namespace grid::detail {

inline constexpr int kTextPadding = 6;
inline constexpr int kLabelTextPadding = 2;
inline constexpr int kStateBoxWidth = 16;
inline constexpr int kTooltipChars = 79;

}  // namespace grid::detail
