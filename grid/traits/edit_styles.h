#pragma once

// Window styles of the in-place text and date-time editors.

#include <cstdint>

namespace grid {

inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t ES_CENTER = 0x0001;
inline constexpr std::uint32_t ES_RIGHT = 0x0002;
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr std::uint32_t ES_NOHIDESEL = 0x0100;
inline constexpr std::uint32_t ES_WANTRETURN = 0x1000;
inline constexpr std::uint32_t DTS_APPCANPARSE = 0x0010;
inline constexpr std::uint32_t DTS_RIGHTALIGN = 0x0020;

}  // namespace grid
