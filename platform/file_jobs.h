#pragma once

// Work on files that may be slow to answer (a USB stick, a network folder,
// where one write, sync or rename can take seconds): exports, the language
// file, a log that is read back. It runs here, off the user-interface thread,
// so that no window waits for a disk.
//
// Each job runs on a worker thread that the process owns, not the window that
// asked for it: a window that closes meanwhile neither waits for its job nor
// is reached by it (a job holds nothing of a window's). The job still ends
// whole or not at all, since files are replaced through ReplacingFileWriter
// (regular_file.h). The program's end waits for running jobs up to a bound
// (EndFileJobs) and then asks them to stop; a job stopped or cut off there
// leaves the file it was replacing as it was.

#include <chrono>
#include <functional>
#include <string>

#include "platform/stop.h"

namespace platform {

// Starts `job`. Jobs with the same non-empty `lane` run one after another in
// the order they were given (two writes of one file never overtake each
// other); a job without a lane starts at once on a thread of its own. The
// token is stopped only by StopFileJobs.
void RunFileJob(std::string lane, std::function<void(StopToken)> job);

// Waits up to `limit` until no job is running or waiting; true when none is.
bool WaitForFileJobs(std::chrono::milliseconds limit);

// The program's end: waits up to `limit` for the jobs, then asks those left
// to stop (a write that sees it drops its new file) and lets none of them
// hand anything over any more (RunUnlessEnded). It also runs, with a bound of
// its own, when the process exits without having called it.
void EndFileJobs(std::chrono::milliseconds limit);

// Runs `step`, a job's hand-over of its result to the rest of the program,
// unless EndFileJobs has come first (false then): what the step reaches may
// be gone.
bool RunUnlessEnded(const std::function<void()>& step);

}  // namespace platform
