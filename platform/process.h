#pragma once

// Process rights and scheduling.

namespace platform {

// Raises the scheduling priority of the whole process; a refusal is ignored.
void RaiseProcessPriority();

// Raises the scheduling priority of the calling thread (a nice value of -15
// for that thread alone); a refusal is ignored.
void RaiseThreadPriority();

// Ends the process at once with the given code, without any clean-up.
[[noreturn]] void ExitProcessNow(int code);

}  // namespace platform
