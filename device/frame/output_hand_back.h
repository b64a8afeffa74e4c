#pragma once

// Whether a poll cycle may write the outputs, so that nothing the device
// set while it held control is undone. While the control-source word
// (input register 505) is not 0 the device commands its outputs; it may
// switch them and give control back in one step, between two requests of
// a cycle. So after any cycle that read the word not 0, no output is
// written until the outputs have been read in a cycle whose read of the
// word gave 0 and the window has taken those states over.
//
// The communication thread asks at the start of each cycle and reports
// what the outputs' reads gave; the user-interface thread ends the hold
// when it has shown the states taken over, and asks whether its controls
// command the outputs.

#include <atomic>

namespace device {

class OutputHandBack {
public:
    enum class Cycle {
        Write,     // the outputs go to the device
        Hold,      // nothing is written
        TakeOver,  // nothing is written; the outputs read in this cycle become the window's
    };

    // Communication thread, after the cycle's status read: `read` whether
    // that read succeeded, `allowed` whether the word (as read, or as last
    // read when the read failed) lets the window command.
    Cycle Begin(bool read, bool allowed);
    // Communication thread, after connecting: the outputs just read are the
    // window's unless the device held control.
    void Connected(bool allowed);
    // User-interface thread, once the states taken over are shown and
    // copied into what the window writes.
    void TakenOver() { held_.store(false); }
    // Any thread: whether the outputs wait to be taken over.
    bool Held() const { return held_.load(); }

private:
    std::atomic<bool> held_{false};
};

}  // namespace device
