#include "tests/chart/waveform/live/live_peer.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace live_test {

LivePeer::LivePeer() {
    socket_.Open();
    socket_.Bind(kLoopback, 0);
}

std::string LivePeer::ReceiveProbe(std::uint16_t& fromPort) {
    if (socket_.WaitReadable(2000) != platform::UdpSocket::Wait::kReady) return {};
    char buffer[64] = {};
    const auto d = socket_.ReceiveFrom(buffer, sizeof buffer);
    if (d.bytes < 0) return {};
    fromPort = d.sender_port;
    return std::string(buffer, std::size_t(d.bytes));
}

bool LivePeer::SendTo(const std::vector<std::uint8_t>& data, std::uint16_t port) {
    return socket_.SendTo(data.data(), data.size(), kLoopback, port);
}

std::vector<std::uint8_t> Telegram(std::int32_t base, std::size_t size) {
    std::vector<std::uint8_t> d(size);
    for (std::size_t k = 0; k + 4 <= size && k < 640; k += 4) {
        const int row = int(k / 80), i = int(k % 80 / 4);
        const std::int32_t v = row == 0 ? 999999 : base + 1000 * (row - 1) + i;
        const auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) d[k + std::size_t(b)] = std::uint8_t(u >> (8 * b));
    }
    return d;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace live_test
