#pragma once

// A worker's wait for a person's answer in a box or dialog. The box opens on
// the user-interface thread without a nested event loop, so boxes of other
// windows are answered independently, and the worker waits for the answer
// on a condition variable. A stop ends the wait at once and closes the box.

#include <QDialog>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/qt/ui_call.h"
#include "platform/stop.h"

namespace platform {

// Runs `open` on the user-interface thread. `open` gives the answer through
// the function it is handed (once; later calls are ignored), at once or when
// the person answers, and returns the dialog that it opened (null when it
// answered at once). Returns the answer, or nothing when the worker's stop was
// requested first (the dialog then ends as Rejected) or when the dialog went
// unanswered. A worker's call only: the user-interface thread cannot wait for
// itself.
template <class T>
std::optional<T> AwaitUiAnswer(StopToken stop, std::function<QDialog*(std::function<void(T)> answer)> open) {
    struct Pending {
        std::mutex m;
        std::condition_variable cv;
        std::optional<T> answer;
        bool gone = false;         // the dialog went, answered or not
        QPointer<QDialog> dialog;  // user-interface thread only
    };
    auto pending = std::make_shared<Pending>();
    const UiCallStatus opened = RunOnUiThread(stop, [pending, open = std::move(open)] {
        pending->dialog = open([pending](T value) {
            std::lock_guard lock(pending->m);
            if (!pending->answer) pending->answer = std::move(value);
            pending->cv.notify_all();
        });
        if (pending->dialog) {
            QObject::connect(pending->dialog.data(), &QObject::destroyed, [pending] {
                std::lock_guard lock(pending->m);
                pending->gone = true;
                pending->cv.notify_all();
            });
        }
    });
    if (opened == UiCallStatus::Cancelled) return std::nullopt;
    std::unique_lock lock(pending->m);
    if (Wait(pending->cv, lock, stop, [&] { return pending->answer.has_value() || pending->gone; }))
        return pending->answer;
    lock.unlock();
    PostToUiThread([pending] {
        if (pending->dialog) pending->dialog->done(QDialog::Rejected);
    });
    return std::nullopt;
}

}  // namespace platform
