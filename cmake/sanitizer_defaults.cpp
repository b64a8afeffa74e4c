// Linked into every test program.

// Leaks that live in system libraries (font caches that they keep until exit)
// are not ours to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

// Qt is not built with ThreadSanitizer: its own worker threads (font loading,
// the thread pool, the D-Bus connection thread with libdbus) synchronise in
// ways the sanitizer cannot see. Races inside our code are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libfontconfig.so.1\n"
           "called_from_lib:libQt6DBus.so.6\n"
           "called_from_lib:libdbus-1.so.3\n"
           "race:libQt6Core.so.6\n"
           "race:libQt6DBus.so.6\n"
           "race:libdbus-1.so.3\n"
           // libstdc++ 12 reads the stop requester's thread id after taking the
           // stop state's lock again (see the comment in <stop_token>); the
           // sanitizer does not see that order.
           "race:std::stop_token::_Stop_state_t::_M_remove_callback\n"
           "race:libQt6Gui.so.6\n"
           "race:libfontconfig.so.1\n";
}
