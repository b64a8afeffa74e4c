// Announces a demonstration service on the discovery group and answers
// searches, for ever. Usage: ssdp_advertiser [local IPv4 address]
#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <thread>

#include "discovery/examples/example_address.h"
#include "discovery/ssdp_service.h"

int main(int argc, char** argv) {
    try {
        ssdp::Ipv4 local = 0;
        if (!ssdp_examples::ChooseLocalAddress(argc, argv, local)) return 2;
        ssdp::ServiceDescription description(
            "http://127.0.0.1:80/description.xml", "uuid:00000000-0000-0000-0000-000000000001::urn:demo",
            "urn:schemas-demo-com:service:Demo:1", "DemoProduct", "1.0", "demo-sm-id", "DEMO_DEVICE");
        ssdp::Service service("http://239.255.255.250:1901", 1800, description, local);
        using Clock = std::chrono::steady_clock;
        constexpr auto kAlivePeriod = std::chrono::seconds(5);
        service.SendAliveNotification();
        Clock::time_point next_alive = Clock::now() + kAlivePeriod;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_alive - Clock::now());
            // Answering ends early only when a wait failed (no listener): sit out
            // the rest of the period instead of announcing in a tight loop.
            if (!service.AnswerSearches(static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)))) {
                std::this_thread::sleep_until(next_alive);
            }
            if (Clock::now() >= next_alive) {
                service.SendAliveNotification();
                next_alive = Clock::now() + kAlivePeriod;
            }
            std::string errors = service.TakeErrors();
            if (!errors.empty()) std::cout << errors << std::endl;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
