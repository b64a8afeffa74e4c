#pragma once

// Runs a step on the user-interface thread and waits for it: how a worker
// touches a control or reads what the controls hold. The wait ends at once
// with Cancelled when the worker's stop is requested; a step that has not
// started by then never runs.
// A step that is already running finishes on its own, so it must capture by
// value whatever it uses.

#include <functional>
#include <memory>
#include <optional>

#include "platform/stop.h"

namespace platform {

enum class UiCallStatus { Done, Cancelled };

// True on the thread that runs the application's event loop.
bool IsUiThread();

// On the user-interface thread the step runs directly.
UiCallStatus RunOnUiThread(platform::StopToken stop, std::function<void()> step);

// Queues `step` for the user-interface thread and returns at once; the step
// runs there later unless the application has gone. It must capture by value
// whatever it uses.
void PostToUiThread(std::function<void()> step);

template <class R>
std::optional<R> CallOnUiThread(platform::StopToken stop, std::function<R()> step) {
    auto result = std::make_shared<std::optional<R>>();
    auto status = RunOnUiThread(stop, [result, step = std::move(step)] { *result = step(); });
    if (status == UiCallStatus::Cancelled) return std::nullopt;
    return std::move(*result);
}

}  // namespace platform
