#include "tests/support/file_tasks.h"

#include "platform/qt/file_task.h"
#include "platform/qt/ui_call.h"
#include "platform/regular_file.h"
#include "tests/support/qt_app.h"

#include <condition_variable>
#include <mutex>

namespace test_support {

bool WaitForFileTasks(std::chrono::milliseconds limit) {
    return WaitFor([] { return platform::PendingFileTasks() == 0; }, static_cast<int>(limit.count()));
}

struct SlowFolder::State {
    std::filesystem::path folder;
    std::chrono::milliseconds limit;
    std::mutex mutex;
    std::condition_variable released_cv;
    bool released = false;
    int held = 0;
    bool held_on_ui = false;
    bool timed_out = false;

    void Step(const std::filesystem::path& path) {
        if (path.parent_path() != folder) return;
        std::unique_lock lock(mutex);
        ++held;
        if (platform::IsUiThread()) held_on_ui = true;
        if (!released_cv.wait_for(lock, limit, [this] { return released; })) timed_out = true;
        --held;
    }
};

SlowFolder::SlowFolder(std::filesystem::path folder, std::chrono::milliseconds limit)
    : state_(std::make_shared<State>()) {
    state_->folder = std::move(folder);
    state_->limit = limit;
    platform::SetFileStepHook(
        [state = state_](platform::FileStep, const std::filesystem::path& path) { state->Step(path); });
}

SlowFolder::~SlowFolder() {
    Release();
    platform::SetFileStepHook({});
}

bool SlowFolder::WaitHeld(std::chrono::milliseconds limit) {
    return WaitFor(
        [state = state_] {
            std::lock_guard lock(state->mutex);
            return state->held > 0;
        },
        static_cast<int>(limit.count()));
}

void SlowFolder::Release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->released_cv.notify_all();
}

bool SlowFolder::HeldOnUiThread() const {
    std::lock_guard lock(state_->mutex);
    return state_->held_on_ui;
}

bool SlowFolder::TimedOut() const {
    std::lock_guard lock(state_->mutex);
    return state_->timed_out;
}

}  // namespace test_support
