#pragma once

// Narrowing the rights of the calling thread, for tests and tools that must
// see what an unprivileged user sees (CI runs as root).

namespace platform {

// Drops CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER from the calling
// thread's effective and permitted capabilities, so that file modes apply to
// it as to any user. Capabilities are per thread: call it in a child process
// before it starts threads. Returns false when the kernel refuses.
bool DropFileAccessOverride();

// Turns off core files for this process (a program that crashes on purpose).
void DisableCoreDumps();

}  // namespace platform
