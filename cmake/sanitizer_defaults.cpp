// Linked into every test program, and into the program itself in a sanitizer
// build.

// Leaks that live in system libraries (font caches that they keep until exit)
// are not ours to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           // The Wayland client library's proxies that Qt's Wayland platform
           // leaves to the end of the process.
           "leak:libwayland-client.so\n";
}

// ThreadSanitizer suppressions. None covers a race of our own code, whoever
// calls it: a race between a step that Qt's event loop runs on the
// user-interface thread and a worker is reported, and so is a race inside a
// stop request (tests/tsan_gate proves both). Our threads stop through
// platform/stop.h, never through std::stop_callback, whose libstdc++ state the
// sanitizer reads as racing and which could only be used with entries that
// hide every race in a stop callback.
extern "C" const char* __tsan_default_suppressions() {
    return
        // Qt, libdbus and glib are not built with the sanitizer: their own
        // loads and stores are invisible to it, and so is their
        // synchronisation (Qt's mutexes are futexes, its reference counts
        // atomics in uninstrumented code, glib's wake-up an eventfd). Only
        // the library calls that the sanitizer intercepts (allocation,
        // memcpy, read and write) are seen from them, they pair with
        // nothing, and read as races: over a thousand reports in the suite,
        // such as glib's wake-up eventfd made on Qt's bus thread and written
        // by the main thread. They cannot be named a function at a time: the
        // packages keep only exported symbols, so most of those frames have
        // no name, and the named ones (QMetaObject::invokeMethodImpl,
        // QThread::start) lie on the stack of every queued call and every
        // Qt thread, so a race: entry for them would hide our own races too.
        // called_from_lib ignores only the intercepted calls made directly
        // by these libraries; stacks that pass through them are still
        // checked, and libstdc++, libmodbus and the C library stay checked.
        // What they hide besides: a race whose one side is such a call, for
        // instance a worker writing a buffer while the user-interface thread
        // copies it with QByteArray(buf, n). Our code hands Qt only copies
        // made under our own lock (README, "Test it").
        "called_from_lib:libQt6Core.so.6\n"
        "called_from_lib:libQt6Gui.so.6\n"
        // On a real X screen (tests/support/real_display.sh) Qt's xcb
        // plugin reads the server's events on a thread of its own: libxcb
        // allocates each event there under its own lock, and the plugin
        // hands it over through a queue of uninstrumented atomics and frees
        // it on the user-interface thread, which reads as a race of that
        // malloc with that free.
        "called_from_lib:libQt6XcbQpa.so.6\n"
        "called_from_lib:libxcb.so.1\n"
        // Qt's Wayland platform likewise reads the compositor's events on a
        // thread of its own, through the Wayland client library's queues;
        // that library hands each event to its handler through libffi, which
        // copies the event's arguments and releases the library's lock.
        "called_from_lib:libQt6WaylandClient.so.6\n"
        "called_from_lib:libwayland-client.so.0\n"
        "called_from_lib:libffi.so.8\n"
        "called_from_lib:libQt6DBus.so.6\n"
        "called_from_lib:libdbus-1.so.3\n"
        "called_from_lib:libglib-2.0.so.0\n";
}

// The tests on a real X display start the desktop's own programs (xwininfo,
// wmctrl, xdotool) through QProcess from a process that runs threads; the
// child only replaces itself with the program, so it is not ended for that.
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }
