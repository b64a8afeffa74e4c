// Linked into every test program.

// Leaks that live in system libraries (font caches that they keep until exit)
// are not ours to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

// ThreadSanitizer options. Qt, libdbus and glib are not built with the
// sanitizer: their own memory accesses are invisible to it, and so is their
// synchronisation (Qt's mutexes are futexes, its reference counts plain
// atomics), so the few accesses that it does see from them (allocation and
// string functions called from those libraries) pair with nothing and read as
// races. Without this option the suite gives over a thousand such reports, and
// they cannot be suppressed one function at a time: most of their frames in
// those libraries have no name (the packages keep only exported symbols), and
// the named ones (QMetaObject::invokeMethodImpl, QThread::start) lie on the
// stack of every queued step and every Qt thread, so naming them would hide
// our own races too. The option ignores only the accesses made by code that is
// not instrumented; every access made by our code, and by the Qt header code
// compiled into it, is still checked whoever calls it: a race between a step
// that Qt's event loop runs on the user-interface thread and a worker is
// reported (tests/tsan_gate proves it).
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }

// ThreadSanitizer suppressions. Each names one function of a library and says
// why; none covers a whole library.
extern "C" const char* __tsan_default_suppressions() {
    return
        // libstdc++ 12 reads the stop requester's thread id after taking the
        // stop state's lock again (see the comment in <stop_token>); the
        // sanitizer does not see that order.
        "race:std::stop_token::_Stop_state_t::_M_remove_callback\n"
        // The same state's request side: libstdc++ 12 hands the callback
        // list over under its own spin lock on a bit of an atomic word,
        // whose order the sanitizer does not pair with the callback's
        // registration.
        "race:std::stop_token::_Stop_state_t::_M_request_stop\n";
}
