#include "chart/waveform/live/live_receiver.h"

#include <array>

namespace live {

namespace {

// Room for any datagram the device might send (one byte more than the
// largest one read before, so that a longer one shows as truncated).
constexpr std::size_t kReceiveBuffer = 2560;

}  // namespace

LiveReceiver::LiveReceiver(LiveSampleStore& store, LiveEndpoints endpoints, ErrorSink onError)
    : m_Store(store), m_Endpoints(endpoints), m_OnError(std::move(onError)) {}

void LiveReceiver::Start() {
    if (m_Thread.Joinable()) return;
    m_Thread.Start([this](platform::StopToken stop) { Run(stop); });
}

void LiveReceiver::Stop() {
    if (!m_Thread.Joinable()) return;
    m_Thread.RequestStop();
    {
        std::lock_guard socketLock(m_SocketMutex);
        m_Socket.Shutdown();
    }
    m_Thread.Join();
}

void LiveReceiver::SetMonitoringStarted() {
    {
        std::lock_guard lock(m_Mutex);
        m_Started = true;
    }
    m_Wake.notify_all();
}

void LiveReceiver::SetReceiving(bool receiving) {
    {
        std::lock_guard lock(m_Mutex);
        m_Receiving.store(receiving);
    }
    m_Wake.notify_all();
}

bool LiveReceiver::OpenSocket(platform::StopToken stop) {
    std::unique_lock socketLock(m_SocketMutex);
    if (!m_Socket.Open()) {
        socketLock.unlock();
        if (m_OnError) m_OnError(stop, "Failed to create UDP socket.");
        return false;
    }
    if (!m_Socket.SetReuseAddress()) {
        m_Socket.Close();
        socketLock.unlock();
        if (m_OnError) m_OnError(stop, "Failed to set SO_REUSEADDR option.");
        return false;
    }
    if (!m_Socket.Bind(m_Endpoints.localAddress, m_Endpoints.localPort)) {
        m_Socket.Close();
        socketLock.unlock();
        if (m_OnError) m_OnError(stop, "Bind failed.");
        return false;
    }
    // A peer that cannot be connected to (no route yet) still only gets
    // through the sender check below.
    (void)m_Socket.Connect(m_Endpoints.peerAddress, m_Endpoints.peerPort);
    m_BoundPort = m_Socket.LocalPort();
    m_Bound = true;
    static const char kProbe[] = {'t', 'e', 's', 't'};
    const bool sent = m_Socket.SendTo(kProbe, sizeof kProbe, m_Endpoints.peerAddress, m_Endpoints.peerPort);
    socketLock.unlock();
    if (!sent && m_OnError) m_OnError(stop, "Failed to send data.");
    return true;
}

void LiveReceiver::ReceiveOne() {
    std::array<std::uint8_t, kReceiveBuffer> buffer{};
    const platform::UdpSocket::Datagram d = m_Socket.ReceiveFrom(buffer.data(), buffer.size());
    if (d.bytes < 0) return;
    const bool fromPeer = d.sender == m_Endpoints.peerAddress && d.sender_port == m_Endpoints.peerPort;
    const auto telegram =
        fromPeer && !d.truncated ? ReadLiveTelegram(buffer.data(), std::size_t(d.bytes)) : std::nullopt;
    if (!telegram) {
        ++m_Dropped;
        return;
    }
    if (m_Store.Append(*telegram))
        ++m_Accepted;
    else
        ++m_Dropped;
}

void LiveReceiver::Run(platform::StopToken stop) {
    {
        std::unique_lock lock(m_Mutex);
        if (!platform::Wait(m_Wake, lock, stop, [this] { return m_Started; })) return;
    }
    if (!OpenSocket(stop)) return;
    while (!stop.stop_requested()) {
        {
            // Nothing to read while receiving is off or the store is full.
            std::unique_lock lock(m_Mutex);
            if (!platform::Wait(m_Wake, lock, stop, [this] { return m_Receiving.load() && !m_Store.IsFull(); })) break;
        }
        const platform::UdpSocket::Wait wait = m_Socket.WaitReadable(kPollTimeoutMs);
        if (stop.stop_requested()) break;
        if (wait == platform::UdpSocket::Wait::kReady && m_Receiving.load()) ReceiveOne();
        if (wait == platform::UdpSocket::Wait::kError) break;
    }
    std::lock_guard socketLock(m_SocketMutex);
    m_Socket.Close();
}

}  // namespace live
