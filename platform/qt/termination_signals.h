#pragma once

// The signals that ask the program to end (SIGTERM at a log-out, SIGINT from
// Ctrl+C in the terminal that started it, SIGHUP when that terminal closes)
// end it as a close request to the main window does, not by the signal's
// default: dialogs end as Cancel, files are written whole or not at all, and
// the exit status is 0. The handler only writes the signal's number into a
// pipe (async-signal-safe); the user-interface thread watches the pipe and
// passes each request on. A signal that the program's starter set to be
// ignored (SIGHUP under nohup, SIGINT in a background job) stays ignored.
// The crash signals are not touched here.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

// Once, early (before the application object): from here on these signals
// are caught (but those inherited as ignored) and kept in the pipe until a
// TerminationWatch takes them. False
// when the pipe or a handler could not be set up (the signals then keep
// their default).
bool CatchTerminationSignals();

// On the user-interface thread: `request` runs there for every signal caught,
// one caught before the watch existed included.
class TerminationWatch final : public QObject {
public:
    explicit TerminationWatch(std::function<void()> request);
    ~TerminationWatch() override;
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    void Drain();

    std::function<void()> request_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
