#include "device/frame/output_hand_back.h"

namespace device {

OutputHandBack::Cycle OutputHandBack::Begin(bool read, bool allowed) {
    if (!allowed) {
        held_.store(true);
        return Cycle::Hold;
    }
    if (!held_.load()) return Cycle::Write;
    // Only a word actually read as 0 ends the device's control.
    return read ? Cycle::TakeOver : Cycle::Hold;
}

void OutputHandBack::Connected(bool allowed) { held_.store(!allowed); }

}  // namespace device
