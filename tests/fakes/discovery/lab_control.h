#pragma once

// The fake discovery lab's hooks for a test that drives the program from
// outside: a file in which the lab lists every write that reaches a window
// device, and a file through which the test changes a device's values while
// the program runs.
//
// In the folder given to the lab:
//   writes      one line per write request a device answered:
//               "IP fn FUNCTION addr ADDRESS values V...", flushed at once
//   inputs      written by the test (best by renaming a finished file onto
//               it): lines "IP KIND ADDRESS VALUE..." with KIND di, coil, ir
//               or hr, as in a register map file; the lab applies them and
//               removes the file. Lines it cannot read go to standard error.

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakes {
class FakeModbusDevice;
}

namespace fake_discovery {

class LabControl {
public:
    explicit LabControl(std::string folder);
    ~LabControl();
    LabControl(const LabControl&) = delete;
    LabControl& operator=(const LabControl&) = delete;

    // Logs the device's writes and lets the inputs file change it; before Start.
    void Watch(const std::string& ip, fakes::FakeModbusDevice& device);
    // Opens the writes file and starts watching the inputs file. False with
    // a message on standard error when the folder cannot be written.
    bool Start();
    // Ends the watching thread, joins it and closes the writes file. The
    // devices watched must end before the control does.
    void Stop();

private:
    void Log(const std::string& line);
    void WatchInputs();
    void Apply(const std::string& line);

    std::string folder_;
    std::vector<std::pair<std::string, fakes::FakeModbusDevice*>> devices_;
    std::mutex log_mutex_;
    std::FILE* log_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

}  // namespace fake_discovery
