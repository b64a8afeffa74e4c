#pragma once

// The connection state machine of a debug window's communication thread:
// 0 connect and probe, 1 ask the user, 2 poll, 3 reconnect (five attempts
// one second apart), 4 stop. The window supplies the steps (probe read,
// connected and disconnected hooks, the poll cycle, the status line, the
// question); the machine keeps the order, the attempts and the pauses.
// Plain C++: the pauses go through an injectable sleeper, so that tests run
// the seconds of the reconnect loop at once.

#include "device/frame/status_texts.h"
#include "device/link/modbus_base.h"
#include "platform/stop.h"

#include <chrono>
#include <functional>

namespace device {

// Waits `duration` or until a stop; false when the wait ended by the stop.
using Sleeper = std::function<bool(platform::StopToken, std::chrono::milliseconds)>;
Sleeper DefaultSleeper();

// The user's answer to the reconnect question.
enum class ReconnectAnswer { Yes, No, Cancelled, Other };

class LinkStateMachineHost {
public:
    virtual ~LinkStateMachineHost() = default;
    // The probe read after a connect or reconnect: its result (-1 failure).
    virtual int ProbeRead(modbus_base& link) = 0;
    // Full read and page hooks; false when a block that is written back
    // later could not be read (the connection then counts as failed).
    virtual bool OnConnected(platform::StopToken stop) = 0;
    virtual void OnDisconnected(platform::StopToken stop) = 0;
    // One poll cycle; -1 makes the machine reconnect.
    virtual int PollCycle(platform::StopToken stop) = 0;
    virtual void DisableCommandControls(platform::StopToken stop) = 0;
    // Shows the link's status text in the window.
    virtual void ShowStatus(platform::StopToken stop) = 0;
    virtual ReconnectAnswer AskReconnect(platform::StopToken stop) = 0;
    // Before a connect and before the attempts of a reconnect: makes the
    // device reachable again where the PC lost the way (an address of the
    // PC's that went is added again). Nothing by default.
    virtual void BeforeConnect(platform::StopToken /*stop*/) {}
};

struct LinkStateMachineConfig {
    StatusTexts texts = StatusTexts::IoWindow();
    std::chrono::milliseconds pause_after_cycle{0};
    bool disable_commands_before_reconnect = false;
    Sleeper sleep = DefaultSleeper();
    static constexpr int kReconnectAttempts = 5;
    static constexpr std::chrono::milliseconds kReconnectPause{1000};
    static constexpr std::chrono::milliseconds kSettlePause{100};
};

class LinkStateMachine {
public:
    LinkStateMachine(modbus_base& link, LinkStateMachineHost& host, LinkStateMachineConfig config)
        : link_(link), host_(host), config_(std::move(config)) {}

    // Runs until state 4 has been served or a stop is requested.
    void Run(platform::StopToken stop);
    // One pass over the current state; false once the thread is to end.
    bool Step(platform::StopToken stop);

private:
    void SetStatus(platform::StopToken stop, const std::string& text);
    bool Pause(platform::StopToken stop, std::chrono::milliseconds d) { return config_.sleep(stop, d); }
    void StepConnect(platform::StopToken stop);
    void StepAsk(platform::StopToken stop);
    void StepPoll(platform::StopToken stop);
    void StepReconnect(platform::StopToken stop);
    void StepStop(platform::StopToken stop);

    modbus_base& link_;
    LinkStateMachineHost& host_;
    LinkStateMachineConfig config_;
};

}  // namespace device
