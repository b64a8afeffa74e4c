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

    std::unique_lock lock(state->m);
    if (state->cv.wait(lock, stop, [&] { return state->done; })) return UiCallStatus::Done;
    state->cancelled = true;
    return UiCallStatus::Cancelled;
}

}  // namespace platform
