#include "app/window_opening.h"

#include "app/main_window_texts.h"
#include "discovery/net_helper_texts.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"

#include <optional>

namespace opening {

bool WindowOpening::Start(Request request) {
    if (busy_.exchange(true)) return false;
    worker_.Stop();  // the previous opening has ended; its thread is joined
    worker_.Start([this, request = std::move(request)](platform::StopToken stop) {
        Run(request, stop);
        busy_ = false;
    });
    return true;
}

void WindowOpening::Run(const Request& request, platform::StopToken stop) {
    if (request.other_network && !MakeReachable(request, stop)) return;
    if (stop.stop_requested()) return;
    const std::optional<platform::Ipv4> source = request.adapter.LastAddress();
    const platform::Ipv4 target = platform::MakeIpv4(request.info.device_ipv4[0], request.info.device_ipv4[1],
                                                     request.info.device_ipv4[2], request.info.device_ipv4[3]);
    if (!host_.check_arp_table(stop, request.adapter_index, source.value_or(0), target)) return;
    platform::RunOnUiThread(stop, [this, info = request.info] { host_.create_window(info); });
}

bool WindowOpening::MakeReachable(const Request& request, platform::StopToken stop) {
    const Language l = request.info.language_index;
    const std::optional<platform::Ipv4> source = request.adapter.LastAddress();
    if (!source) return false;
    const std::uint8_t own_host = Bytes(*source)[3];
    const hostnet::ArpProbe& arp = host_.arp_probe;
    const auto timeout = host_.arp_timeout;
    const int interface_index = request.adapter.interface_index;
    auto probe = [&](platform::Ipv4 target, platform::StopToken token) {
        platform::ArpProbeRequest r;
        r.interface_index = interface_index;
        r.source = *source;
        r.target = target;
        r.timeout = timeout;
        return arp(r, token).code;
    };
    const FreeHost found = FindFreeHost(request.info.device_ipv4, own_host, probe, stop);
    if (stop.stop_requested()) return false;
    if (found.code == platform::kArpNoAnswer) {
        // Adding is confirmed by the kernel; the pauses around the box stay,
        // so that the adapter has settled when the window connects.
        if (!platform::SleepFor(stop, host_.secondary_box_pause)) return false;
        if (!host_.add_secondary_address(stop, request.adapter_index, found.candidate)) return false;
        return platform::SleepFor(stop, host_.secondary_settle);
    }
    if (found.code == platform::kArpAnswered) {
        platform::ShowMessageBoxFromWorker(stop,
                                           {main_texts::AddFailedText(l), main_texts::AddFailedCaption(l),
                                            platform::BoxButtons::Ok, platform::BoxIcon::Error, 0},
                                           host_.box_owner);
        return false;
    }
    // The network helper's problem in words where it is one.
    const char* words = net_helper_texts::ProblemText(l, found.code);
    platform::ShowMessageBoxFromWorker(
        stop,
        {words ? std::string(words) : main_texts::FillNumbers(main_texts::SendArpFailedPattern(l), {found.code}),
         main_texts::ConfigErrorCaption(l), platform::BoxButtons::Ok, platform::BoxIcon::None, 0},
        host_.box_owner);
    return false;
}

}  // namespace opening
