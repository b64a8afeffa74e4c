// Searches the discovery group every 5 seconds and prints what it hears,
// until the user types exit.
// Usage: ssdp_finder_example [local IPv4 address [URL]]; the URL defaults to
// the group on port 1900.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "discovery/examples/example_address.h"
#include "discovery/service_finder.h"

namespace {

const char* const kPrompt = "service_command>";

bool Worker(ssdp::ServiceFinder& finder, const std::atomic<bool>& running) {
    using Clock = std::chrono::steady_clock;
    if (!finder.SendSearchRequest()) {
        std::cout << "sending of MSearch failed" << std::endl
                  << finder.TakeErrors() << std::endl
                  << kPrompt << std::flush;
    }
    Clock::time_point last_send = Clock::now();
    while (running) {
        if (Clock::now() - last_send >= std::chrono::seconds(5)) {
            finder.SendSearchRequest();
            last_send = Clock::now();
            std::cout << "Send MSearch" << std::endl << kPrompt << std::flush;
        }
        const Clock::time_point pass_start = Clock::now();
        const std::int32_t collected = finder.CollectAnswers(
            [](const ssdp::ServiceFinder::ServiceUpdateEvent& event) {
                std::cout << "Received ServiceUpdateEvent:" << std::endl
                          << event << std::endl
                          << std::endl
                          << kPrompt << std::flush;
            },
            1000);
        // A failed wait (no listener) returns at once: wait out the second
        // instead of spinning.
        while (collected == 0 && running && Clock::now() - pass_start < std::chrono::seconds(1)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::cout << "*****************************************************" << std::endl
              << "*  Discovery finder example                         *" << std::endl
              << "*  Searches the discovery group and prints answers  *" << std::endl
              << "*****************************************************" << std::endl;
    std::atomic<bool> running{true};
    std::promise<bool> done;
    std::future<bool> result = done.get_future();
    std::unique_ptr<ssdp::ServiceFinder> finder;
    std::thread worker;
    try {
        ssdp::Ipv4 local = 0;
        if (!ssdp_examples::ChooseLocalAddress(argc, argv, local)) return 2;
        ssdp::FinderSetup setup;
        setup.local_address = local;
        std::string url = argc > 2 ? argv[2] : "http://239.255.255.250:1900";
        finder = std::make_unique<ssdp::ServiceFinder>(url, "DemoFinder", "1.0", "", "", setup);
        std::cout << "Will discover on URL: " << finder->GetUrl() << std::endl;
        worker = std::thread([&] {
            try {
                done.set_value(Worker(*finder, running));
            } catch (const std::exception& e) {
                std::cout << "exeption occured" << std::endl << e.what() << std::endl;
                done.set_value(false);
            }
        });
    } catch (const std::exception& e) {
        std::cout << "exeption occured" << std::endl << e.what() << std::endl;
        return -1;
    }

    std::cout << kPrompt << std::flush;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "exit" || line == "quit" || line == "q" || line == "e") break;
        std::cout << "only exit (e), quit (q) is supported" << std::endl << kPrompt << std::flush;
    }
    running = false;
    std::cout << "byebye" << std::endl;
    bool ok = result.get();
    worker.join();
    return ok ? 0 : -1;
}
