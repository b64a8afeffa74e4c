#include "platform/qt/ui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace platform {

bool IsUiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {
struct CallState {
    std::mutex m;
    std::condition_variable_any cv;
    bool done = false;
    bool cancelled = false;
};
}  // namespace

UiCallStatus RunOnUiThread(std::stop_token stop, std::function<void()> step) {
    if (IsUiThread()) {
        step();
        return UiCallStatus::Done;
    }
    auto* app = QCoreApplication::instance();
    if (!app || stop.stop_requested()) return UiCallStatus::Cancelled;

    auto state = std::make_shared<CallState>();
    // The lock is held from before the step is queued until the wait below
    // releases it: the step, which takes it first, sees everything this
    // thread wrote, by a lock the race detector understands (Qt's own queue
    // is not instrumented).
    std::unique_lock lock(state->m);
    QMetaObject::invokeMethod(
        app,
        [state, step = std::move(step)] {
            {
                std::lock_guard lock(state->m);
                if (state->cancelled) return;
            }
            step();
            std::lock_guard lock(state->m);
            state->done = true;
            state->cv.notify_all();
        },
        Qt::QueuedConnection);

    if (state->cv.wait(lock, stop, [&] { return state->done; })) return UiCallStatus::Done;
    state->cancelled = true;
    return UiCallStatus::Cancelled;
}

}  // namespace platform
