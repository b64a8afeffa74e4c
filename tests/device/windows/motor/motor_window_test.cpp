// The motor-driver window against the fake device: port, connecting, what
// reaches the device from the command panel, read-back mode, the status
// display in both languages, the process-data page, closing.

#include "device/windows/motor/motor_panel.h"
#include "device/windows/motor/motor_status_view.h"
#include "device/windows/motor/vor_series_dialog.h"
#include "tests/device/frame/frame_fixture.h"

#include <gtest/gtest.h>

using frame_test::FrameFixture;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

class MotorWindow : public FrameFixture {};

}  // namespace
