#pragma once

// The list-view vocabulary that the grid, its traits and its editors share:
// style bits, item states, hit-test flags, custom-draw stages and results,
// colour values, and the records that carry a cell edit and one custom-draw
// stage. The names are those of the list view that the grid was first written
// for; the values are our own.

#include <QColor>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>

class QPainter;

namespace grid {

// Colours are 0x00BBGGRR (red in the low byte). CLR_DEFAULT and CLR_NONE are
// the two non-colours; a trait colour of -1 (kColorUnset) means "not set".
using COLORREF = std::uint32_t;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
inline constexpr COLORREF kColorUnset = 0xFFFFFFFFu;

constexpr COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8) |
           (static_cast<COLORREF>(b & 0xFF) << 16);
}
// An explicit colour: no greater than white, so neither CLR_DEFAULT nor CLR_NONE.
constexpr bool IsRgbColor(COLORREF c) { return c <= Rgb(255, 255, 255); }
QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);

// Window styles of the list.
inline constexpr std::uint32_t LVS_REPORT = 0x0001;
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x0008;
inline constexpr std::uint32_t LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr std::uint32_t LVS_OWNERDATA = 0x1000;

// Extended styles of the list.
inline constexpr std::uint32_t LVS_EX_GRIDLINES = 0x0001;
inline constexpr std::uint32_t LVS_EX_SUBITEMIMAGES = 0x0002;
inline constexpr std::uint32_t LVS_EX_CHECKBOXES = 0x0004;
inline constexpr std::uint32_t LVS_EX_TRACKSELECT = 0x0008;
inline constexpr std::uint32_t LVS_EX_HEADERDRAGDROP = 0x0010;
inline constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr std::uint32_t LVS_EX_TWOCLICKACTIVATE = 0x0080;
inline constexpr std::uint32_t LVS_EX_DOUBLEBUFFER = 0x10000;

// Column formats (header alignment).
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

// Automatic column widths.
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// Item record mask.
inline constexpr std::uint32_t LVIF_TEXT = 0x01;
inline constexpr std::uint32_t LVIF_IMAGE = 0x02;
inline constexpr std::uint32_t LVIF_PARAM = 0x04;

// Item states.
inline constexpr std::uint32_t LVIS_FOCUSED = 0x01;
inline constexpr std::uint32_t LVIS_SELECTED = 0x02;
inline constexpr std::uint32_t LVIS_DROPHILITED = 0x08;

// Groups: states and the id of a row that belongs to no group (not shown in group view).
inline constexpr std::uint32_t LVGS_NORMAL = 0x00;
inline constexpr std::uint32_t LVGS_COLLAPSED = 0x01;
inline constexpr std::uint32_t LVGS_COLLAPSIBLE = 0x08;
inline constexpr int I_GROUPIDNONE = -2;

// Cell rectangle codes.
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;

// Hit-test flags.
inline constexpr std::uint32_t LVHT_NOWHERE = 0x01;
inline constexpr std::uint32_t LVHT_ONITEMICON = 0x02;
inline constexpr std::uint32_t LVHT_ONITEMLABEL = 0x04;
inline constexpr std::uint32_t LVHT_ONITEMSTATEICON = 0x08;
inline constexpr std::uint32_t LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

// Custom-draw stages, item states and results.
inline constexpr std::uint32_t CDDS_PREPAINT = 0x00001;
inline constexpr std::uint32_t CDDS_POSTPAINT = 0x00002;
inline constexpr std::uint32_t CDDS_ITEM = 0x10000;
inline constexpr std::uint32_t CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr std::uint32_t CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr std::uint32_t CDDS_SUBITEM = 0x20000;

inline constexpr std::uint32_t CDIS_SELECTED = 0x0001;
inline constexpr std::uint32_t CDIS_FOCUS = 0x0010;
inline constexpr std::uint32_t CDIS_HOT = 0x0040;

inline constexpr std::uint32_t CDRF_DODEFAULT = 0x00;
inline constexpr std::uint32_t CDRF_NEWFONT = 0x02;
inline constexpr std::uint32_t CDRF_SKIPDEFAULT = 0x04;
inline constexpr std::uint32_t CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr std::uint32_t CDRF_NOTIFYITEMDRAW = 0x20;
inline constexpr std::uint32_t CDRF_NOTIFYSUBITEMDRAW = 0x20;

// One custom-draw stage of the list, of a row or of a cell. The painter is
// the stage's device context: a trait that selects a font into it sets the
// painter's font.
struct ListCustomDraw {
    std::uint32_t dwDrawStage = 0;
    QPainter* hdc = nullptr;
    QRect rc;
    int dwItemSpec = -1;  // row
    std::uint32_t uItemState = 0;
    COLORREF clrText = CLR_DEFAULT;
    COLORREF clrTextBk = CLR_DEFAULT;
    int iSubItem = 0;
};

// The item part of an edit record: what an editor or the image trait reports
// when a cell edit ends (and what the grid announces when one begins). A
// record without text carries no text (a cancelled edit).
struct ListItemRecord {
    std::uint32_t mask = 0;
    int iItem = -1;
    int iSubItem = -1;
    std::optional<QString> pszText;
    int iImage = -1;
    std::intptr_t lParam = 0;
};

// Editing notifications between the grid and its parent.
inline constexpr int LVN_BEGINLABELEDITW = 1;
inline constexpr int LVN_ENDLABELEDITW = 2;

struct ListDisplayInfo {
    int code = 0;                    // LVN_BEGINLABELEDITW or LVN_ENDLABELEDITW
    const void* hwndFrom = nullptr;  // the grid
    int idFrom = 0;                  // the grid's control identifier
    ListItemRecord item;
};

// Border and edge widths in pixels that the grid measures its cells with.
inline constexpr int SM_CXBORDER = 1;
inline constexpr int SM_CXEDGE = 2;
inline constexpr int SM_CYEDGE = 2;

}  // namespace grid
