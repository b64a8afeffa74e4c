#pragma once

// The environment in which a test starts the program itself: its home and
// XDG folders in one folder of the test's own, and English texts. (A
// sanitizer build of the program carries its sanitizer settings itself.)

#include <QProcessEnvironment>
#include <QString>
#include <filesystem>

namespace test_support {

inline QProcessEnvironment ProgramEnvironment(const std::filesystem::path& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        env.insert(name, QString::fromStdString(home.string()));
    env.insert("LANG", "en_US.UTF-8");
    return env;
}

}  // namespace test_support
