#pragma once

// The configuration of a private dbus-daemon that a test starts: it listens
// on one socket and lets every peer own, send and watch anything.

#include <string>

namespace test_bus {

std::string OpenBusConfig(const std::string& socket_path);

}  // namespace test_bus
