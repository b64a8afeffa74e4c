#pragma once

// A caught signal as a byte in a pipe: the handler only writes the signal's
// number into the pipe (async-signal-safe), and whoever reads the pipe acts
// on it outside the handler. A process has one such pipe; the window
// program's termination watch and rigset-cli's stop on signals each make it.
//
// A signal that the program's starter set to be ignored (SIGHUP under
// nohup, SIGINT of a job that a shell without job control starts in the
// background, `trap '' INT`) stays ignored.

#include <csignal>

namespace platform {

// The write end the handler writes to from now on; -1: none, a signal that
// comes then is dropped.
void SetSignalPipe(int write_end);

enum class SignalCatch { kCaught, kLeftIgnored, kFailed };

// Catches `signal` into the pipe unless it is ignored now. `flags` are the
// handler's sigaction flags (SA_RESTART or 0); `previous`, when given, gets
// the handling the signal had (kCaught only).
SignalCatch CatchSignalIntoPipe(int signal, int flags, struct sigaction* previous = nullptr);

}  // namespace platform
