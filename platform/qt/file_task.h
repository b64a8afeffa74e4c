#pragma once

// A window's work on a file that may be slow (file_jobs.h), with its result
// handed back to the window: `work` runs as a file job, and `done` then runs
// on the user-interface thread with what it returned, unless `owner` has gone
// by then (a closed window is never waited for, and never reached once
// freed). The window shows itself busy from the start until `done`.
//
// `work` runs on another thread: it captures by value what it needs and
// nothing of the window's. `done` may capture the window; it runs only while
// the window exists.

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <utility>

#include "platform/file_jobs.h"
#include "platform/qt/ui_call.h"

namespace platform {

namespace file_task_detail {
void Started();
void Ended();
}  // namespace file_task_detail

// Tasks whose `done` has not run yet (or was dropped with its owner). For
// tests, which wait for it to reach 0.
int PendingFileTasks();

template <class R>
void RunFileTask(QObject* owner, std::string lane, std::function<R(StopToken)> work, std::function<void(R)> done) {
    file_task_detail::Started();
    RunFileJob(std::move(lane), [owner = QPointer<QObject>(owner), work = std::move(work),
                                 done = std::move(done)](StopToken stop) mutable {
        R result = work(stop);
        work = nullptr;
        // The owner's pointer and `done` travel on to the user-interface
        // thread and end there; not once the program's end has begun.
        RunUnlessEnded([&] {
            PostToUiThread([owner = std::move(owner), done = std::move(done), result = std::move(result)]() mutable {
                file_task_detail::Ended();
                if (owner) done(std::move(result));
            });
        });
    });
}

}  // namespace platform
