// Linked into every test program: leaks that live in system libraries (font
// and display caches that they keep until exit) are not ours to report.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
