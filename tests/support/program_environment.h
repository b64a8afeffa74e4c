#pragma once

// The environment in which a test starts the program itself: its home and
// XDG folders in one folder of the test's own, English texts, and, in a
// ThreadSanitizer build, the test programs' suppressions of the
// uninstrumented libraries (the program is built with the sanitizer too).

#include <QProcessEnvironment>
#include <QString>
#include <filesystem>

#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions();
#endif

namespace test_support {

inline QProcessEnvironment ProgramEnvironment(const std::filesystem::path& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        env.insert(name, QString::fromStdString(home.string()));
    env.insert("LANG", "en_US.UTF-8");
#if defined(__SANITIZE_THREAD__)
    const std::filesystem::path suppressions = home / "tsan.supp";
    WriteFile(suppressions, __tsan_default_suppressions());
    env.insert("TSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
#endif
    return env;
}

}  // namespace test_support
