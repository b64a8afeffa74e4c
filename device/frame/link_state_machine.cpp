#include "device/frame/link_state_machine.h"

#include "platform/worker.h"

namespace device {

Sleeper DefaultSleeper() {
    return [](platform::StopToken stop, std::chrono::milliseconds d) { return platform::SleepFor(stop, d); };
}

void LinkStateMachine::Run(platform::StopToken stop) {
    while (!stop.stop_requested() && Step(stop)) {}
}

bool LinkStateMachine::Step(platform::StopToken stop) {
    switch (link_.State()) {
        case LinkState::Connect:
            StepConnect(stop);
            return true;
        case LinkState::AskUser:
            StepAsk(stop);
            return true;
        case LinkState::Poll:
            StepPoll(stop);
            return true;
        case LinkState::Reconnect:
            StepReconnect(stop);
            return true;
        case LinkState::Stop:
            StepStop(stop);
            return false;
    }
    return false;
}

void LinkStateMachine::SetStatus(platform::StopToken stop, const std::string& text) {
    link_.SetStatusText(text);
    host_.ShowStatus(stop);
}

void LinkStateMachine::StepConnect(platform::StopToken stop) {
    int result = -1;
    host_.BeforeConnect(stop);
    if (stop.stop_requested()) return;
    if (link_.Connect(link_.Port()) == 1) result = host_.ProbeRead(link_) == -1 ? -1 : 1;
    link_.SetConnectResult(result);
    if (stop.stop_requested()) return;
    if (result == 1) {
        SetStatus(stop, config_.texts.connected);
        if (host_.OnConnected(stop)) {
            link_.SetState(LinkState::Poll);
            return;
        }
        // A block that would be written back could not be read: the
        // connection is open but not usable, so try again on it.
        host_.OnDisconnected(stop);
        SetStatus(stop, config_.texts.connect_failed);
        link_.SetState(LinkState::Reconnect);
        return;
    }
    host_.OnDisconnected(stop);
    SetStatus(stop, config_.texts.connect_failed);
    link_.SetState(LinkState::AskUser);
}

void LinkStateMachine::StepAsk(platform::StopToken stop) {
    switch (host_.AskReconnect(stop)) {
        case ReconnectAnswer::Yes:
            link_.SetState(link_.HasContext() ? LinkState::Reconnect : LinkState::Connect);
            return;
        case ReconnectAnswer::No:
        case ReconnectAnswer::Cancelled:  // the window is closing
            link_.SetState(LinkState::Stop);
            return;
        case ReconnectAnswer::Other:
            return;  // asked again
    }
}

void LinkStateMachine::StepPoll(platform::StopToken stop) {
    const int result = host_.PollCycle(stop);
    if (config_.pause_after_cycle.count() > 0) Pause(stop, config_.pause_after_cycle);
    if (stop.stop_requested()) return;
    if (result == -1) {
        link_.SetState(LinkState::Reconnect);
        host_.OnDisconnected(stop);
    }
}

void LinkStateMachine::StepReconnect(platform::StopToken stop) {
    if (config_.disable_commands_before_reconnect) host_.DisableCommandControls(stop);
    if (!Pause(stop, LinkStateMachineConfig::kSettlePause)) return;
    host_.BeforeConnect(stop);
    for (int attempt = 1; attempt <= LinkStateMachineConfig::kReconnectAttempts; ++attempt) {
        if (stop.stop_requested()) return;
        if (link_.Reconnect() == 0 && host_.ProbeRead(link_) != -1) {
            link_.SetConnectResult(1);
            if (stop.stop_requested()) return;
            SetStatus(stop, config_.texts.connected);
            if (host_.OnConnected(stop)) {
                link_.SetState(LinkState::Poll);
                return;
            }
            host_.OnDisconnected(stop);
        }
        if (stop.stop_requested()) return;
        SetStatus(stop, config_.texts.Retrying(attempt));
        if (!Pause(stop, LinkStateMachineConfig::kReconnectPause)) return;
        link_.SetState(LinkState::AskUser);
    }
    link_.SetState(LinkState::AskUser);
}

void LinkStateMachine::StepStop(platform::StopToken stop) {
    link_.Disconnect();
    Pause(stop, LinkStateMachineConfig::kSettlePause);
    SetStatus(stop, config_.texts.stopped);
}

}  // namespace device
