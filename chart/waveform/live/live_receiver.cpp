#include "chart/waveform/live/live_receiver.h"

#include <array>

namespace live {

namespace {

// Room for any datagram the device might send (one byte more than the
// largest one read before, so that a longer one shows as truncated).
constexpr std::size_t kReceiveBuffer = 2560;

}  // namespace

LiveReceiver::LiveReceiver(LiveSampleStore& store, LiveEndpoints endpoints, ErrorSink onError)
    : store_(store), endpoints_(endpoints), on_error_(std::move(onError)) {}

void LiveReceiver::Start() {
    if (thread_.Joinable()) return;
    thread_.Start([this](platform::StopToken stop) { Run(stop); });
}

void LiveReceiver::Stop() {
    if (!thread_.Joinable()) return;
    thread_.RequestStop();
    {
        std::lock_guard socketLock(socket_mutex_);
        socket_.Shutdown();
    }
    thread_.Join();
}

void LiveReceiver::SetMonitoringStarted() {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    wake_.notify_all();
}

void LiveReceiver::SetReceiving(bool receiving) {
    {
        std::lock_guard lock(mutex_);
        receiving_.store(receiving);
    }
    wake_.notify_all();
}

bool LiveReceiver::OpenSocket(platform::StopToken stop) {
    std::unique_lock socketLock(socket_mutex_);
    if (!socket_.Open()) {
        socketLock.unlock();
        if (on_error_) on_error_(stop, "Failed to create UDP socket.");
        return false;
    }
    if (!socket_.SetReuseAddress()) {
        socket_.Close();
        socketLock.unlock();
        if (on_error_) on_error_(stop, "Failed to set SO_REUSEADDR option.");
        return false;
    }
    if (!socket_.Bind(endpoints_.localAddress, endpoints_.localPort)) {
        socket_.Close();
        socketLock.unlock();
        if (on_error_) on_error_(stop, "Bind failed.");
        return false;
    }
    // A peer that cannot be connected to (no route yet) still only gets
    // through the sender check below.
    (void)socket_.Connect(endpoints_.peerAddress, endpoints_.peerPort);
    bound_port_ = socket_.LocalPort();
    bound_ = true;
    static const char kProbe[] = {'t', 'e', 's', 't'};
    const bool sent = socket_.SendTo(kProbe, sizeof kProbe, endpoints_.peerAddress, endpoints_.peerPort);
    socketLock.unlock();
    if (!sent && on_error_) on_error_(stop, "Failed to send data.");
    return true;
}

void LiveReceiver::ReceiveOne() {
    std::array<std::uint8_t, kReceiveBuffer> buffer{};
    const platform::UdpSocket::Datagram d = socket_.ReceiveFrom(buffer.data(), buffer.size());
    if (d.bytes < 0) return;
    const bool fromPeer = d.sender == endpoints_.peerAddress && d.sender_port == endpoints_.peerPort;
    const auto telegram =
        fromPeer && !d.truncated ? ReadLiveTelegram(buffer.data(), std::size_t(d.bytes)) : std::nullopt;
    if (!telegram) {
        ++dropped_;
        return;
    }
    if (store_.Append(*telegram))
        ++accepted_;
    else
        ++dropped_;
}

void LiveReceiver::Run(platform::StopToken stop) {
    {
        std::unique_lock lock(mutex_);
        if (!platform::Wait(wake_, lock, stop, [this] { return started_; })) return;
    }
    if (!OpenSocket(stop)) return;
    while (!stop.stop_requested()) {
        {
            // Nothing to read while receiving is off or the store is full.
            std::unique_lock lock(mutex_);
            if (!platform::Wait(wake_, lock, stop, [this] { return receiving_.load() && !store_.IsFull(); })) break;
        }
        const platform::UdpSocket::Wait wait = socket_.WaitReadable(kPollTimeoutMs);
        waits_.fetch_add(1, std::memory_order_relaxed);
        if (stop.stop_requested()) break;
        if (wait == platform::UdpSocket::Wait::kReady && receiving_.load()) ReceiveOne();
        if (wait == platform::UdpSocket::Wait::kError) break;
    }
    std::lock_guard socketLock(socket_mutex_);
    socket_.Close();
}

}  // namespace live
