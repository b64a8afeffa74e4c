#include "platform/qt/ui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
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
    std::condition_variable cv;
    bool done = false;
    bool cancelled = false;
};
// Steps waiting for the user-interface thread. They travel through this
// queue, under its own lock, rather than inside a Qt event: Qt's event queue
// is not instrumented, so the race detector would not see that a step runs
// after the thread that queued it wrote its inputs. The wake-up call carries
// nothing and is queued by name, so Qt alone allocates and frees its event
// (an event or functor made by our code on a worker and read or freed by our
// code on the user-interface thread, event filters included, would read as a
// race to the detector, since it cannot see Qt's queue pass it over).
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

class UiWaker final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void RunQueuedStep() { RunOneQueuedStep(); }
};

// Made on the user-interface thread when the application starts, so no other
// thread ever writes it; lives for the rest of the process.
std::atomic<UiWaker*> g_waker{nullptr};

void MakeWaker() {
    if (g_waker.load(std::memory_order_acquire) == nullptr) g_waker.store(new UiWaker, std::memory_order_release);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(MakeWaker)

UiCallStatus RunOnUiThread(platform::StopToken stop, std::function<void()> step) {
    if (IsUiThread()) {
        step();
        return UiCallStatus::Done;
    }
    UiWaker* const waker = g_waker.load(std::memory_order_acquire);
    if (!QCoreApplication::instance() || !waker || stop.stop_requested()) return UiCallStatus::Cancelled;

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
    QMetaObject::invokeMethod(waker, "RunQueuedStep", Qt::QueuedConnection);

    if (Wait(state->cv, lock, stop, [&] { return state->done; })) return UiCallStatus::Done;
    state->cancelled = true;
    return UiCallStatus::Cancelled;
}

void PostToUiThread(std::function<void()> step) {
    UiWaker* const waker = g_waker.load(std::memory_order_acquire);
    if (!QCoreApplication::instance() || !waker) return;
    {
        std::lock_guard queue_lock(g_queue_mutex);
        g_queue.emplace_back(std::move(step));
    }
    QMetaObject::invokeMethod(waker, "RunQueuedStep", Qt::QueuedConnection);
}

}  // namespace platform

#include "ui_call.moc"
