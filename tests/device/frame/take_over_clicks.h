#pragma once

// A user's click on an output check box at every point around the window's
// take-over of the outputs after the device handed control back.
//
// The device takes control for exactly one read of the control-source word
// (input register 505): it sets the word before that read and, right after
// answering it, switches its outputs and clears the word, as a PLC handing
// over would. Counting that read as request 0, the device holds its thread
// once it has answered request `gate`: the window's communication thread
// then stands between that answer and its next step (its next request, or
// a step it hands to the user-interface thread). Meanwhile the test runs
// only the steps queued for the user-interface thread, no timer, so the
// test decides whether timer 1 runs before or after the click.
//
// Every request that reaches the device after the gate is released is kept.

#include "device/frame/debug_window_frame.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/fakes/modbus/fake_modbus_device.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frame_test {

class GatedHandBack {
public:
    // `change` runs on the device's thread when control comes back.
    GatedHandBack(fakes::FakeModbusDevice& device, int gate, std::function<void(fakes::FakeModbusDevice&)> change)
        : device_(device) {
        auto s = state_;
        fakes::FakeModbusDevice* d = &device;
        device.SetObserver([s, d, gate, change = std::move(change)](const fakes::ModbusRequest& r) {
            const bool status_read = r.function == 4 && r.address <= kWord && kWord < r.address + r.count;
            std::unique_lock lock(s->m);
            switch (s->phase) {
                case Phase::Armed:
                    // The next read of the word finds the device in control.
                    if (status_read) {
                        d->SetInputRegister(kWord, 1);
                        s->phase = Phase::InControl;
                    }
                    return;
                case Phase::InControl:
                    if (!status_read) return;
                    change(*d);
                    d->SetInputRegister(kWord, 0);
                    s->phase = Phase::Counting;
                    break;
                case Phase::Counting:
                    break;
                case Phase::Released:
                    s->after.push_back(r);
                    return;
            }
            if (s->counted++ < gate) return;
            s->held = true;
            s->cv.notify_all();
            // A test that never releases the gate ends its wait here.
            s->cv.wait_for(lock, std::chrono::seconds(60), [&] { return s->released; });
            s->phase = Phase::Released;
        });
    }
    ~GatedHandBack() {
        Release();
        device_.SetObserver({});
    }
    GatedHandBack(const GatedHandBack&) = delete;
    GatedHandBack& operator=(const GatedHandBack&) = delete;

    // User-interface thread: waits until the device holds at the gate,
    // running only the steps queued for this thread (no timer) meanwhile.
    bool WaitHeld(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            QCoreApplication::sendPostedEvents();
            {
                std::lock_guard lock(state_->m);
                if (state_->held) return true;
            }
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Release() {
        std::lock_guard lock(state_->m);
        state_->released = true;
        state_->cv.notify_all();
    }
    // Coil writes (function 15) after the gate was released.
    std::vector<std::vector<std::uint16_t>> CoilWritesAfter() const {
        std::lock_guard lock(state_->m);
        std::vector<std::vector<std::uint16_t>> out;
        for (const auto& r : state_->after)
            if (r.function == 15) out.push_back(r.values);
        return out;
    }

private:
    static constexpr int kWord = 505;
    enum class Phase { Armed, InControl, Counting, Released };
    struct State {
        std::mutex m;
        std::condition_variable cv;
        Phase phase = Phase::Armed;
        int counted = 0;
        bool held = false;
        bool released = false;
        std::vector<fakes::ModbusRequest> after;
    };
    fakes::FakeModbusDevice& device_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// When timer 1 runs around the click.
enum class Tick { None, BeforeClick, AfterClick };

inline const char* TickName(Tick tick) {
    switch (tick) {
        case Tick::None:
            return "no tick before the release";
        case Tick::BeforeClick:
            return "a tick before the click";
        case Tick::AfterClick:
            return "a tick after the click";
    }
    return "";
}

// Clicks output `k` of `window` (its check box `check`) at each gate from 0
// to `last_gate`, with each way of running timer 1, the device switching
// that output at the hand-back in every other case. A click on an enabled
// box either reaches the device (a coil write carries it) or the box
// returns to the device's state; in the end the box shows what the device
// holds, and commands again.
inline void ClickAroundTheTakeOver(fakes::FakeModbusDevice& device, device::DebugWindowFrame& window,
                                   const std::function<QCheckBox*()>& check, int k, int last_gate) {
    using namespace std::chrono_literals;
    const auto commanding = [&] {
        return window.State() == LinkState::Poll && window.IsCommandAllowed() && check()->isEnabled();
    };
    int n = 0;
    for (int gate = 0; gate <= last_gate; ++gate) {
        for (Tick tick : {Tick::None, Tick::BeforeClick, Tick::AfterClick}) {
            const bool switches = (n++ % 2) == 1;
            SCOPED_TRACE("click after request " + std::to_string(gate) + ", " + TickName(tick) +
                         (switches ? ", the device switches the output" : ""));
            ASSERT_TRUE(WaitUntil(commanding, 30s));
            ASSERT_TRUE(WaitUntil([&] { return check()->isChecked() == device.Coil(k); }, 30s));
            const bool device_state = device.Coil(k) != switches;
            GatedHandBack hand_back(device, gate, [k, switches](fakes::FakeModbusDevice& d) {
                if (switches) d.SetCoil(k, !d.Coil(k));
            });
            ASSERT_TRUE(hand_back.WaitHeld(30s));

            if (tick == Tick::BeforeClick) window.OnTimer(1);
            const bool enabled = check()->isEnabled();
            // Without a tick the box has not been disabled since the device
            // took control: the click lands on an enabled box.
            if (tick != Tick::BeforeClick) {
                EXPECT_TRUE(enabled);
            }
            const bool before = check()->isChecked();
            QTest::mouseClick(check(), Qt::LeftButton);
            const bool clicked = check()->isChecked();
            EXPECT_EQ(clicked != before, enabled);
            if (tick == Tick::AfterClick) window.OnTimer(1);
            hand_back.Release();

            // The window commands again and the box shows what the device holds.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return commanding() && hand_back.CoilWritesAfter().size() >= 3 &&
                           check()->isChecked() == device.Coil(k);
                },
                30s))
                << "box " << check()->isChecked() << ", device " << device.Coil(k);
            if (!enabled) continue;
            bool written = false;
            for (const auto& w : hand_back.CoilWritesAfter()) written |= (w[static_cast<size_t>(k)] != 0) == clicked;
            const bool returned = check()->isChecked() == device_state && device.Coil(k) == device_state;
            EXPECT_TRUE(written || returned) << "clicked to " << clicked << ", device held " << device_state;
            // A click that stands is the device's state now.
            if (check()->isChecked() == clicked) {
                EXPECT_EQ(device.Coil(k), clicked);
            }
        }
    }
}

}  // namespace frame_test
