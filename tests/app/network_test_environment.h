#pragma once

// The main window's environment for the tests that run it in a network
// namespace: an elevated user, English, no process exit or priority change,
// short search and address-check times; the language file in dir/bin.

#include "app/varnel_dlg.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace test_support {

inline MainWindowEnvironment NetworkTestEnvironment(const std::filesystem::path& dir) {
    using std::chrono::milliseconds;
    std::filesystem::create_directories(dir / "bin");
    WriteFile(dir / "bin" / "language.cfg", "en");
    MainWindowEnvironment env;
    env.is_elevated = [] { return true; };
    env.language_file = {dir / "bin", dir / "config", [] { return std::string("en-US"); }};
    env.exit_process = [](int) {};
    env.raise_priority = [] {};
    // No firewall is seen unless a test says so: the machine's own files
    // leave the tests alone.
    env.firewall_files = [] { return platform::FirewallFiles{}; };
    env.timings.search_ms = 300;
    env.timings.idle_pass = milliseconds(20);
    env.timings.arp_timeout = milliseconds(300);
    return env;
}

}  // namespace test_support
