#pragma once

// What a device command works with: the parsed options, the environment,
// the adapter and the devices it serves.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "cli/environment.h"
#include "cli/options.h"
#include "cli/run/adapter_exchanges.h"
#include "cli/run/device_runner.h"
#include "cli/run/targets.h"

namespace cli {

// The blocks of the uploads under way, for the progress bar.
class FirmwareProgress {
public:
    explicit FirmwareProgress(std::size_t devices) : sent_(devices), total_(devices) {}
    void Set(std::size_t device, std::uint64_t sent, std::uint64_t total) {
        if (device >= sent_.size()) return;
        sent_[device].store(sent);
        total_[device].store(total);
    }
    // Blocks sent and blocks to send over every device that began.
    std::pair<std::uint64_t, std::uint64_t> Blocks() const {
        std::uint64_t sent = 0;
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < sent_.size(); ++i) {
            sent += sent_[i].load();
            total += total_[i].load();
        }
        return {sent, total};
    }

private:
    std::vector<std::atomic<std::uint64_t>> sent_;
    std::vector<std::atomic<std::uint64_t>> total_;
};

struct CommandContext {
    const Options& options;
    const Environment& env;
    Adapter adapter;
    std::vector<Target> targets;
    FirmwareProgress* progress = nullptr;
    // The listener that the run's exchanges on the adapter share.
    AdapterExchanges* exchanges = nullptr;
    // Why an answer at a device's address may not come in, where it is
    // known (the firewall, the link); empty otherwise.
    std::string unheard_cause{};
};

// The task that serves one device of a command (find is no device command).
DeviceTask NetworkTask(const CommandContext& context);
DeviceTask ParamsTask(const CommandContext& context);
DeviceTask FirmwareTask(const CommandContext& context);

// The parameter page's Reboot on one device, as `rigset-cli reboot` sends it.
DeviceOutcome RebootDevice(const CommandContext& context, const Target& target, platform::StopToken stop);

}  // namespace cli
