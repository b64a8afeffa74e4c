#include "bench/window_poll/plain_poll_loop.h"

#include <modbus/modbus.h>

namespace window_poll {

PlainPollLoop::PlainPollLoop(const WindowKind& kind, const std::string& address) {
    thread_.Start([this, cycle = kind.make_plain_cycle(), address, port = kind.port](platform::StopToken stop) {
        Run(stop, cycle, address, port);
    });
}

PlainPollLoop::~PlainPollLoop() { thread_.Stop(); }

void PlainPollLoop::Run(const platform::StopToken& stop, const PlainCycle& cycle, const std::string& address,
                        int port) {
    clock_->Capture();
    modbus_t* ctx = modbus_new_tcp(address.c_str(), port);
    if (ctx == nullptr || modbus_connect(ctx) == -1) {
        failed_.store(true);
        if (ctx != nullptr) modbus_free(ctx);
        return;
    }
    while (!stop.stop_requested()) {
        if (cycle(ctx, stop) == -1 && !stop.stop_requested()) {
            failed_.store(true);
            break;
        }
        polling_.store(true, std::memory_order_relaxed);
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

}  // namespace window_poll
