#pragma once

// The cores the program under test runs on, apart from the fake devices'.
// On a wire each device is a machine of its own; in the bench the fake
// devices (this process's Modbus fakes, discovery responder and TFTP
// servers) stay on the cores the bench was started on, and
// rigset-cli's threads may be given cores of their own with the
// environment variable RIGSET_BENCH_CLI_CORES (a list such as "0,1" or
// "0-1"), so that the devices do not take the program's time nor the
// program theirs.

#include <sched.h>

#include <optional>
#include <string>

namespace bench_cli {

inline constexpr const char* kCliCoresVariable = "RIGSET_BENCH_CLI_CORES";

// "0,1", "0-3", "0-1,6": the cores named; nothing for an empty or malformed
// list or a core past CPU_SETSIZE.
std::optional<cpu_set_t> ParseCoreList(const std::string& text);

// The cores as a list ("0-1,6").
std::string CoreListText(const cpu_set_t& cores);

// The cores as the kernel's hexadecimal mask ("c3"; groups of 32 cores
// apart by commas, as in rps_cpus).
std::string CoreMaskText(const cpu_set_t& cores);

// The split a run of the rollout rows uses: the bench's own cores, read as
// the program starts, and rigset-cli's from RIGSET_BENCH_CLI_CORES (none
// when unset: rigset-cli shares the bench's cores).
struct CoreSplit {
    cpu_set_t bench{};
    std::optional<cpu_set_t> cli;
    // "rigset-cli's threads on cores 0-1, the fake devices ... on cores
    // 4-7", or that they share the bench's cores.
    std::string Text() const;
};

// The split of this run; false with the reason in `error` when the variable
// is set but names no core this machine has.
bool ReadCoreSplit(CoreSplit& split, std::string& error);

// The calling thread, and every thread it starts while this lives, runs on
// `cores`; its own cores come back when this ends. With nothing, nothing
// changes.
class OnCores {
public:
    explicit OnCores(const std::optional<cpu_set_t>& cores);
    ~OnCores();
    OnCores(const OnCores&) = delete;
    OnCores& operator=(const OnCores&) = delete;
    bool Ok() const { return ok_; }

private:
    cpu_set_t before_{};
    bool moved_ = false;
    bool ok_ = true;
};

}  // namespace bench_cli
