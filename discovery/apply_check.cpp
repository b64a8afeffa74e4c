#include "discovery/apply_check.h"

#include "discovery/main_texts.h"
#include "discovery/net_helper_texts.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

platform::BoxRequest Warning(const std::string& text, const char* caption) {
    return platform::BoxRequest{text, caption, platform::BoxButtons::Ok, platform::BoxIcon::Warning, 0};
}

}  // namespace

bool CheckNewDeviceAddress(const ApplyCheckInput& input, const hostnet::ArpProbe& probe, const BoxService& box,
                           platform::StopToken stop) {
    if (input.new_ip == input.device_ip) return true;
    const Language l = input.language;

    // The address fields hold four numbers; a number that is missing reads 0.
    int n[4] = {0, 0, 0, 0};
    std::string_view rest = input.new_ip;
    for (int& number : n) {
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (error != std::errc{}) break;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (rest.empty() || rest.front() != '.') break;
        rest.remove_prefix(1);
    }
    const platform::Ipv4 address = platform::MakeIpv4(static_cast<std::uint8_t>(n[0]), static_cast<std::uint8_t>(n[1]),
                                                      static_cast<std::uint8_t>(n[2]), static_cast<std::uint8_t>(n[3]));

    bool valid = true;
    for (platform::Ipv4 own : input.adapter_addresses) {
        if (own == address) {
            valid = false;
            box(Warning(main_texts::AdapterConflictText(l), main_texts::ConfigErrorCaption(l)));
        }
    }

    switch (n[0]) {
        case 127:
            box(Warning(main_texts::Range127Text(l), main_texts::ConfigErrorCaption(l)));
            return false;
        case 0:
            box(Warning(main_texts::Range0Text(l), main_texts::ConfigErrorCaption(l)));
            return false;
        case 255:
            box(Warning(main_texts::Range255Text(l), main_texts::ConfigErrorCaption(l)));
            return false;
        default:
            break;
    }

    platform::ArpProbeRequest request;
    request.interface_index = input.interface_index;
    request.source = input.source;
    request.target = address;
    request.timeout = input.probe_timeout;
    const platform::ArpProbeResult answer = probe(request, stop);
    if (stop.stop_requested()) return false;
    if (answer.code == platform::kArpAnswered) {
        box(Warning(main_texts::FillNumbers(main_texts::IpConflictPattern(l), {n[0], n[1], n[2], n[3]}),
                    main_texts::ConfigErrorCaption(l)));
        return false;
    }
    if (answer.code != platform::kArpNoAnswer) {
        // A user who may not run the network helper, or a helper that is
        // missing, is told so in words; other errors keep their number.
        const char* problem = net_helper_texts::ProblemText(l, answer.code);
        box(Warning(problem ? std::string(problem)
                            : main_texts::FillNumbers(main_texts::SendArpFailedPattern(l), {answer.code}),
                    main_texts::NetworkErrorCaption(l)));
        return false;
    }
    return valid;
}
