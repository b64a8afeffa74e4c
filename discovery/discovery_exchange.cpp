#include "discovery/discovery_exchange.h"

#include <exception>
#include <iostream>
#include <utility>

namespace ssdp {

ExchangeSettings CommandExchange(Ipv4 local_address, const DiscoveryArguments& arguments, const char* command,
                                 int duration_ms, platform::StopToken stop) {
    ExchangeSettings settings;
    settings.local_address = local_address;
    settings.arguments = arguments;
    settings.arguments.USER_ARGUMENT5 = command;
    settings.duration_ms = duration_ms;
    settings.stop = std::move(stop);
    return settings;
}

ExchangeResult RunDiscoveryExchange(const ExchangeSettings& settings, DeviceTable& table,
                                    const ServiceFinder::Callback& callback) {
    ExchangeResult r;
    try {
        FinderSetup setup;
        setup.arguments = settings.arguments;
        setup.local_address = settings.local_address;
        setup.destination = settings.destination;
        setup.table = &table;
        setup.stop = settings.stop;
        setup.receive_buffer = settings.receive_buffer;
        ServiceFinder finder(settings.url, settings.product, settings.version, settings.search_target,
                             settings.device_type_filter, setup);
        do {
            const long dropped_before = finder.DroppedDatagrams();
            const long unhandled_before = finder.UnhandledAnswers();
            finder.SendSearchRequest();
            std::cout << "Send MSearch\n" << kConsolePrompt << std::flush;
            r.send_error = finder.LocalSendError();
            if (r.send_error != 0) {
                // Nothing left for the adapter: no answer can come.
                r.result = 0;
                ++r.rounds;
                break;
            }
            finder.RefreshInterfaces();
            r.result = finder.CollectAnswers(callback, settings.duration_ms);
            const long dropped_after = finder.DroppedDatagrams();
            // A listener opened again (the interfaces changed) counts anew.
            if (dropped_before < 0 || dropped_after < 0) {
                r.lost = -1;
            } else {
                r.lost = dropped_after >= dropped_before ? dropped_after - dropped_before : dropped_after;
                // Answers read but not handled in time are heard in the next round.
                r.lost += finder.UnhandledAnswers() - unhandled_before;
            }
            ++r.rounds;
        } while (r.result == 1 && r.lost > 0 && r.rounds < settings.rounds && !settings.stop.stop_requested());
        r.receive_buffer = finder.ReceiveBufferBytes();
        r.receive_buffer_wanted = finder.ReceiveBufferWanted();
        r.errors = finder.TakeErrors();
    } catch (const std::exception& e) {
        r.result = 0;
        r.errors = e.what();
    }
    return r;
}

}  // namespace ssdp
