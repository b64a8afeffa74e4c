#include "bench/cli/core_split.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace bench_cli {

namespace {

bool ParseNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::optional<cpu_set_t> ParseCoreList(const std::string& text) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        const std::size_t dash = part.find('-');
        int first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!ParseNumber(part, first)) return std::nullopt;
            last = first;
        } else if (!ParseNumber(part.substr(0, dash), first) || !ParseNumber(part.substr(dash + 1), last)) {
            return std::nullopt;
        }
        if (first > last || last >= CPU_SETSIZE) return std::nullopt;
        for (int core = first; core <= last; ++core) CPU_SET(core, &cores);
    }
    if (CPU_COUNT(&cores) == 0) return std::nullopt;
    return cores;
}

std::string CoreListText(const cpu_set_t& cores) {
    std::string text;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (!CPU_ISSET(core, &cores)) continue;
        int last = core;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &cores)) ++last;
        if (!text.empty()) text += ',';
        text += std::to_string(core);
        if (last > core) text += '-' + std::to_string(last);
        core = last;
    }
    return text;
}

std::string CoreMaskText(const cpu_set_t& cores) {
    int top = 0;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &cores)) top = core;
    }
    std::string text;
    for (int group = top / 32; group >= 0; --group) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 32; ++i) {
            if (CPU_ISSET(group * 32 + i, &cores)) bits |= std::uint32_t{1} << i;
        }
        char part[16];
        std::snprintf(part, sizeof part, text.empty() ? "%x" : "%08x", bits);
        if (!text.empty()) text += ',';
        text += part;
    }
    return text;
}

std::string CoreSplit::Text() const {
    if (!cli) return "rigset-cli and the fake devices share cores " + CoreListText(bench);
    cpu_set_t both;
    CPU_AND(&both, &bench, &*cli);
    return "rigset-cli's threads (and what the kernel receives for it) on cores " + CoreListText(*cli) +
           ", the fake devices (the bench's Modbus fakes, discovery and TFTP servers, and what the kernel receives "
           "for them) on cores " +
           CoreListText(bench) + (CPU_COUNT(&both) > 0 ? ", sharing cores " + CoreListText(both) : std::string());
}

bool ReadCoreSplit(CoreSplit& split, std::string& error) {
    CPU_ZERO(&split.bench);
    if (::sched_getaffinity(0, sizeof split.bench, &split.bench) != 0) {
        error = "the bench's cores could not be read";
        return false;
    }
    split.cli.reset();
    const char* text = std::getenv(kCliCoresVariable);
    if (text == nullptr) return true;
    split.cli = ParseCoreList(text);
    if (!split.cli) {
        error = std::string(kCliCoresVariable) + "=\"" + text + "\" is no list of cores (such as 0,1 or 0-1)";
        return false;
    }
    // A core the machine does not have would fail only when a thread moves.
    OnCores trial(split.cli);
    if (!trial.Ok()) {
        error = std::string(kCliCoresVariable) + "=\"" + text + "\" names no core this program may run on";
        return false;
    }
    return true;
}

OnCores::OnCores(const std::optional<cpu_set_t>& cores) {
    if (!cores) return;
    CPU_ZERO(&before_);
    if (::sched_getaffinity(0, sizeof before_, &before_) != 0) {
        ok_ = false;
        return;
    }
    moved_ = ::sched_setaffinity(0, sizeof *cores, &*cores) == 0;
    ok_ = moved_;
}

OnCores::~OnCores() {
    if (moved_) (void)::sched_setaffinity(0, sizeof before_, &before_);
}

}  // namespace bench_cli
