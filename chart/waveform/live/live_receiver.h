#pragma once

// The live monitor's UDP receiver thread. It waits until monitoring is
// switched on for the first time, then opens its socket (bound to the local
// endpoint and connected to the device, so that only the device's
// datagrams arrive), sends the probe "test" to the device and stores every
// telegram that arrives while receiving is on. Datagrams of another size or
// from another sender are dropped and counted.
//
// Waits: on a condition variable while receiving is off (or the store is
// full), in poll() with a bounded time-out while receiving; a stop ends
// either at once (the socket is shut down to wake the poll).

#include "chart/waveform/live/live_sample_store.h"
#include "platform/udp_socket.h"
#include "platform/worker.h"
#include "platform/stop.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace live {

struct LiveEndpoints {
    platform::Ipv4 localAddress = platform::MakeIpv4(192, 168, 0, 12);
    std::uint16_t localPort = 7820;
    platform::Ipv4 peerAddress = platform::MakeIpv4(192, 168, 0, 12);
    std::uint16_t peerPort = 7818;
};

class LiveReceiver {
public:
    // Failures ("Failed to create UDP socket.", "Failed to set SO_REUSEADDR
    // option.", "Bind failed.", "Failed to send data.") are reported on the
    // receiver thread with its stop token.
    using ErrorSink = std::function<void(platform::StopToken, const std::string&)>;

    LiveReceiver(LiveSampleStore& store, LiveEndpoints endpoints, ErrorSink onError);
    ~LiveReceiver() { Stop(); }
    LiveReceiver(const LiveReceiver&) = delete;
    LiveReceiver& operator=(const LiveReceiver&) = delete;

    void Start();
    // Requests the stop, wakes the thread and joins it.
    void Stop();
    bool IsRunning() const { return thread_.Joinable(); }

    // Monitoring was switched on (the first call lets the thread open its socket).
    void SetMonitoringStarted();
    void SetReceiving(bool receiving);
    bool IsReceiving() const { return receiving_.load(); }

    // Tests and diagnostics.
    bool IsBound() const { return bound_.load(); }
    std::uint16_t BoundPort() const { return bound_port_.load(); }
    unsigned long AcceptedCount() const { return accepted_.load(); }
    unsigned long DroppedCount() const { return dropped_.load(); }
    // Waits in poll() so far: an idle receiver makes one per time-out.
    unsigned long WaitCount() const { return waits_.load(); }

    // The longest single wait in poll(): a stop ends it sooner.
    static constexpr int kPollTimeoutMs = 200;

private:
    void Run(platform::StopToken stop);
    // Opens, binds and connects the socket and sends the probe; false when
    // the thread has to end.
    bool OpenSocket(platform::StopToken stop);
    void ReceiveOne();

    LiveSampleStore& store_;
    const LiveEndpoints endpoints_;
    ErrorSink on_error_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;  // guarded by mutex_
    std::atomic<bool> receiving_{false};

    std::mutex socket_mutex_;  // the socket is shut down from the stopping thread
    platform::UdpSocket socket_;
    std::atomic<bool> bound_{false};
    std::atomic<std::uint16_t> bound_port_{0};
    std::atomic<unsigned long> accepted_{0};
    std::atomic<unsigned long> dropped_{0};
    std::atomic<unsigned long> waits_{0};

    platform::Worker thread_;
};

}  // namespace live
