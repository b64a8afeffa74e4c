#include "tests/app/probe_plugin/probe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <filesystem>
#if defined(__SANITIZE_THREAD__)
#include <QBuffer>
#include <QByteArray>
#include <atomic>
#include <thread>
#endif
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string ThreadLine(const std::string& prefix, const std::string& tid) {
    std::ifstream status("/proc/self/task/" + tid + "/status");
    std::string line;
    std::string sets[5];
    const char* names[5] = {"CapInh:", "CapPrm:", "CapEff:", "CapBnd:", "CapAmb:"};
    while (std::getline(status, line)) {
        for (int i = 0; i < 5; ++i) {
            if (line.rfind(names[i], 0) != 0) continue;
            const std::size_t start = line.find_first_not_of(" \t", std::string(names[i]).size());
            sets[i] = start == std::string::npos ? "?" : line.substr(start);
        }
    }
    std::string out = prefix + " " + tid;
    for (const std::string& set : sets) out.append(" ").append(set.empty() ? std::string("?") : set);
    return out.append("\n");
}

void Record(const char* plugin, const char* moment, const std::string& extra) {
    const QByteArray path = qgetenv("RIGSET_PROBE_FILE");
    if (path.isEmpty()) return;
    std::string text;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec))
        text += ThreadLine(std::string(plugin).append(" ").append(moment), task.path().filename().string());
    text += extra;
    const int fd = open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!write(fd, text.data(), text.size());
    close(fd);
}

class FirstEvent : public QObject {
public:
    FirstEvent(const char* plugin, QObject* parent) : QObject(parent), plugin_(plugin) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_) {
            seen_ = true;
            Record(plugin_, "event",
                   std::string(plugin_) + " platform " + QGuiApplication::platformName().toStdString() + "\n");
            // The event loop may not run yet: the request is repeated until
            // it ends the loop.
            auto* ending = new QTimer(this);
            QObject::connect(ending, &QTimer::timeout, [] { QCoreApplication::exit(0); });
            ending->start(20);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const char* plugin_;
    bool seen_ = false;
};

#if defined(__SANITIZE_THREAD__)
// Fills `buffer` through Qt: the copy into it is made inside Qt's own code.
void FillThroughQt(char* buffer, std::size_t size, char with) {
    QByteArray source(static_cast<qsizetype>(size), with);
    QBuffer device(&source);
    device.open(QIODevice::ReadOnly);
    device.read(buffer, static_cast<qint64>(size));
}

// Two threads write one buffer, each through a copy inside Qt, ordered by
// nothing the race detector sees. That is how Qt's own hand-overs look to
// it (its queues and mutexes are not instrumented), so the program
// reports this as a race unless it leaves Qt's own calls unchecked, as its
// suppressions do, wherever it was started from.
void HandOverInsideQt() {
    static char buffer[64] = {};
    std::atomic<bool> written{false};
    std::thread other([&written] {
        FillThroughQt(buffer, sizeof buffer, 'a');
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
    FillThroughQt(buffer, sizeof buffer, 'b');
    other.join();
}
#endif

}  // namespace

void ProbeLoaded(const char* plugin) {
#if defined(__SANITIZE_THREAD__)
    HandOverInsideQt();
#endif
    Record(plugin, "load", "");
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new FirstEvent(plugin, app));
}
