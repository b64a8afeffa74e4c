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
        ServiceFinder finder(settings.url, settings.product, settings.version, settings.search_target,
                             settings.device_type_filter, setup);
        finder.SendSearchRequest();
        std::cout << "Send MSearch\n" << kConsolePrompt << std::flush;
        finder.RefreshInterfaces();
        r.result = finder.CollectAnswers(callback, settings.duration_ms);
        r.errors = finder.TakeErrors();
    } catch (const std::exception& e) {
        r.result = 0;
        r.errors = e.what();
    }
    return r;
}

}  // namespace ssdp
