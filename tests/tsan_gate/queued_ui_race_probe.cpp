// A deliberate data race between a worker thread and a step that runs on the
// user-interface thread from the event loop (QTimer::singleShot). Under
// ThreadSanitizer, with the project's suppressions, the race must be
// reported; the test that runs this program looks for the report.

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

int shared_value = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the race's target
// Relaxed accesses order nothing, so the two writes stay unordered for the
// sanitizer while the program still runs them one after the other.
std::atomic<bool> worker_wrote{false};

// Named so that the report shows where the race is.
__attribute__((noinline)) void RaceInAQueuedUiStep() {
    while (!worker_wrote.load(std::memory_order_relaxed)) std::this_thread::yield();
    shared_value = 2;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::thread worker([] {
        shared_value = 1;
        worker_wrote.store(true, std::memory_order_relaxed);
    });
    QTimer::singleShot(0, &app, [] {
        RaceInAQueuedUiStep();
        QCoreApplication::quit();
    });
    app.exec();
    worker.join();
    std::printf("value %d\n", shared_value);
    return 0;
}
