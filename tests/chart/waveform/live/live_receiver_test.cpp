// The live monitor's UDP receiver on loopback: it opens its socket only
// once monitoring starts, probes the device, stores good telegrams, drops
// short, long and foreign datagrams, stops storing when full, stops at once
// and stays idle without data.

#include "chart/waveform/live/live_receiver.h"
#include "tests/chart/waveform/live/live_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace live;
using namespace live_test;

namespace {

struct Errors {
    std::mutex mutex;
    std::vector<std::string> texts;
    LiveReceiver::ErrorSink Sink() {
        return [this](platform::StopToken, const std::string& text) {
            std::lock_guard lock(mutex);
            texts.push_back(text);
        };
    }
    std::vector<std::string> Get() {
        std::lock_guard lock(mutex);
        return texts;
    }
};

LiveEndpoints Loopback(std::uint16_t peerPort) { return {kLoopback, 0, kLoopback, peerPort}; }

// A started receiver that has probed the peer; the port it listens on.
std::uint16_t StartAndProbe(LiveReceiver& receiver, LivePeer& peer) {
    receiver.Start();
    receiver.SetMonitoringStarted();
    std::uint16_t from = 0;
    EXPECT_EQ(peer.ReceiveProbe(from), "test");
    EXPECT_TRUE(WaitFor([&] { return receiver.IsBound(); }));
    EXPECT_EQ(from, receiver.BoundPort());
    return from;
}

}  // namespace

TEST(LiveReceiver, StoresGoodTelegramsAndDropsTheRest) {
    LivePeer peer;
    LiveSampleStore store(1000);
    Errors errors;
    LiveReceiver receiver(store, Loopback(peer.Port()), errors.Sink());
    receiver.Start();
    // Nothing is opened before monitoring starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(receiver.IsBound());
    const std::uint16_t port = StartAndProbe(receiver, peer);

    receiver.SetReceiving(true);
    ASSERT_TRUE(peer.SendTo(Telegram(5), port));
    ASSERT_TRUE(peer.SendTo(Telegram(0, 639), port));
    ASSERT_TRUE(peer.SendTo(Telegram(0, 641), port));
    ASSERT_TRUE(peer.SendTo(Telegram(0, 2600), port));
    ASSERT_TRUE(peer.SendTo(Telegram(-7), port));
    // Another sender on the same host: the connected socket never sees it.
    LivePeer stranger;
    ASSERT_TRUE(stranger.SendTo(Telegram(40), port));
    ASSERT_TRUE(WaitFor([&] { return receiver.AcceptedCount() == 2 && receiver.DroppedCount() == 3; }));
    EXPECT_EQ(store.WriteIndex(), 40u);
    EXPECT_EQ(store.Trace(0)[0], 5);
    EXPECT_EQ(store.Trace(1)[19], 1024);
    EXPECT_EQ(store.Trace(0)[20], -7);
    EXPECT_EQ(store.X()[39], 39);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(store.WriteIndex(), 40u);

    // While receiving is off nothing is read; switched on again, the store continues.
    receiver.SetReceiving(false);
    ASSERT_TRUE(peer.SendTo(Telegram(100), port));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(store.WriteIndex(), 40u);
    receiver.SetReceiving(true);
    ASSERT_TRUE(WaitFor([&] { return store.WriteIndex() == 60u; }));
    EXPECT_EQ(store.X()[40], 40);
    EXPECT_TRUE(errors.Get().empty());
}

TEST(LiveReceiver, AFullStoreTakesNoMore) {
    LivePeer peer;
    LiveSampleStore store(40);
    LiveReceiver receiver(store, Loopback(peer.Port()), {});
    const std::uint16_t port = StartAndProbe(receiver, peer);
    receiver.SetReceiving(true);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(peer.SendTo(Telegram(k), port));
    ASSERT_TRUE(WaitFor([&] { return store.IsFull(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(store.WriteIndex(), 40u);
    EXPECT_EQ(receiver.AcceptedCount(), 2u);
}

TEST(LiveReceiver, StopEndsAtOnceAndIdleCostsNothing) {
    LivePeer peer;
    LiveSampleStore store(1000);
    LiveReceiver receiver(store, Loopback(peer.Port()), {});
    StartAndProbe(receiver, peer);
    receiver.SetReceiving(true);
    // Idle with receiving on: waits in poll() for its whole time-out, not in
    // a loop (at most one wait per time-out, and one under way).
    const unsigned long waits = receiver.WaitCount();
    const auto idle_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto idle = std::chrono::steady_clock::now() - idle_start;
    EXPECT_LE(receiver.WaitCount() - waits,
              static_cast<unsigned long>(idle / std::chrono::milliseconds(LiveReceiver::kPollTimeoutMs)) + 2);
    const auto t0 = std::chrono::steady_clock::now();
    receiver.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(LiveReceiver::kPollTimeoutMs / 2));
    EXPECT_FALSE(receiver.IsRunning());

    // Stopped while waiting for monitoring, and while receiving is off.
    LiveReceiver waiting(store, Loopback(peer.Port()), {});
    waiting.Start();
    const auto t1 = std::chrono::steady_clock::now();
    waiting.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(100));
    LiveReceiver off(store, Loopback(peer.Port()), {});
    StartAndProbe(off, peer);
    const auto t2 = std::chrono::steady_clock::now();
    off.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t2, std::chrono::milliseconds(100));
}

TEST(LiveReceiver, ABindFailureIsReportedAndEndsTheThread) {
    LiveSampleStore store(100);
    Errors errors;
    // An address that is not this host's.
    LiveReceiver receiver(store, {platform::MakeIpv4(192, 0, 2, 1), 7820, kLoopback, 7818}, errors.Sink());
    receiver.Start();
    receiver.SetMonitoringStarted();
    ASSERT_TRUE(WaitFor([&] { return !errors.Get().empty(); }));
    EXPECT_EQ(errors.Get(), (std::vector<std::string>{"Bind failed."}));
    EXPECT_FALSE(receiver.IsBound());
    receiver.Stop();
}
