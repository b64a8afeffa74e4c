#pragma once

// What a change on a waveform page asks of its chart. The thread that watches
// the page's controls posts a request; the user-interface thread carries it
// out. Each page posts the kinds that its controls make.

namespace waveform {

enum class ChartRequestCode {
    kNone,
    kNewRecording,    // recording page: a channel's recording has just been unpacked
    kChannelVisible,  // recording page: a channel's check box changed
    kXOffset,         // recording page: a channel's X offset changed
    kYScale,          // a trace row's Y scale changed
    kYOffset,         // a trace row's Y offset changed
    kShowOrHide,      // a trace row was shown or hidden
    kWheel,           // the mouse wheel turned over the chart
    kPanEnded,        // live page: the left button was released
    kRightButtonUp,   // live page: the right button was released
    kFollowSwitched,  // live page: following the newest samples switched on or off
};

}  // namespace waveform
