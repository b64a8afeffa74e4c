#pragma once

// Where a descriptor's number lies. A library that waits with select()
// (libmodbus) can take no descriptor of FD_SETSIZE (1024) or more; a program
// that serves many devices at once holds more descriptors than that. The
// descriptors this program waits on with poll() move to FD_SETSIZE and above,
// where the open-file limit allows, so that the numbers below stay for the
// library's connections.

namespace platform {

// The descriptor moved to FD_SETSIZE or above (close-on-exec), the old
// number closed; `fd` itself when it lies there already, is negative, or
// cannot move (the open-file limit is FD_SETSIZE or less, or full).
int KeepAboveSelectRange(int fd);

// Whether select() can wait on the descriptor.
bool InSelectRange(int fd);

}  // namespace platform
