#pragma once

// The 16/16 window with stub pages against the fake device, in the frame
// fixture's own namespace.

#include "device/windows/io16/talos_gra_one_dialog.h"
#include "tests/device/frame/frame_fixture.h"

namespace io16_test {

class Io16Fixture : public frame_test::FrameFixture {
protected:
    TALOSGRAONE_DIALOG* Open() {
        auto* w = new TALOSGRAONE_DIALOG(Info(), StubPages());
        Start(w);
        return w;
    }
    TALOSGRAONE_DIALOG* W() { return static_cast<TALOSGRAONE_DIALOG*>(window_.data()); }
};

}  // namespace io16_test
