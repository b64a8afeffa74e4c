#include "app/command_state.h"

int CommandStateCell::Load() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void CommandStateCell::Store(int state) {
    {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    changed_.notify_all();
}

bool CommandStateCell::CompareExchange(int expected, int desired) {
    {
        std::lock_guard lock(mutex_);
        if (state_ != expected) return false;
        state_ = desired;
    }
    changed_.notify_all();
    return true;
}

int CommandStateCell::WaitWhile(platform::StopToken stop, int state, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    auto changed = [&] { return state_ != state; };
    if (limit.count() > 0) {
        platform::WaitFor(changed_, lock, stop, limit, changed);
    } else {
        platform::Wait(changed_, lock, stop, changed);
    }
    return state_;
}

CommandStateCell& CommandState() {
    static CommandStateCell cell;
    return cell;
}
