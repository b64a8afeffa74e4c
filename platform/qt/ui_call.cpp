#include "platform/qt/ui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <deque>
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
// Steps waiting for the user-interface thread. They travel through this
// queue, under its own lock, rather than inside Qt's queued call: Qt's event
// queue is not instrumented, so the race detector would not see that a step
// runs after the thread that queued it wrote its inputs. Qt's queued call
// only wakes the user-interface thread and carries nothing.
std::mutex g_queue_mutex;
std::deque<std::function<void()>> g_queue;

void RunOneQueuedStep() {
    std::function<void()> job;
    {
        std::lock_guard lock(g_queue_mutex);
        if (g_queue.empty()) return;
        job = std::move(g_queue.front());
        g_queue.pop_front();
    }
    job();
}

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
    // releases it, so the step's end is seen by this thread through a lock
    // the race detector understands.
    std::unique_lock lock(state->m);
    {
        std::lock_guard queue_lock(g_queue_mutex);
        g_queue.emplace_back([state, step = std::move(step)] {
            {
                std::lock_guard lock(state->m);
                if (state->cancelled) return;
            }
            step();
            std::lock_guard lock(state->m);
            state->done = true;
            state->cv.notify_all();
        });
    }
    // A lambda without captures: the call Qt queues holds no data at all.
    QMetaObject::invokeMethod(
        app, [] { RunOneQueuedStep(); }, Qt::QueuedConnection);

    if (state->cv.wait(lock, stop, [&] { return state->done; })) return UiCallStatus::Done;
    state->cancelled = true;
    return UiCallStatus::Cancelled;
}

}  // namespace platform
