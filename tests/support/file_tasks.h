#pragma once

// Waiting for the program's file work (platform/qt/file_task.h), and a
// folder that a test makes as slow as it needs.

#include <chrono>
#include <filesystem>
#include <memory>

namespace test_support {

// Runs the event loop until every file task has handed its result over (or
// `limit` passed); whether they all have.
bool WaitForFileTasks(std::chrono::milliseconds limit = std::chrono::seconds(30));

// Holds every read, write, sync and rename of a file in `folder` (the file
// layer's step hook, platform/regular_file.h) until Release(), as a USB stick
// or a network folder that takes seconds would. A step is let go by itself
// after `limit`, so that code that waits for it on the user-interface thread
// makes the test fail rather than hang. One at a time: it replaces any other
// hook while it lives.
class SlowFolder {
public:
    explicit SlowFolder(std::filesystem::path folder, std::chrono::milliseconds limit = std::chrono::seconds(30));
    ~SlowFolder();
    SlowFolder(const SlowFolder&) = delete;
    SlowFolder& operator=(const SlowFolder&) = delete;

    // Runs the event loop until a step is held now (or `limit` passed);
    // whether one is.
    bool WaitHeld(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Lets every held and later step go.
    void Release();
    // Whether a step was held on the user-interface thread, or let go by
    // the limit rather than by Release().
    bool HeldOnUiThread() const;
    bool TimedOut() const;

private:
    // Shared with the hook, which a step may still run after this object
    // went.
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace test_support
