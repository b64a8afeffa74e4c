#include "tests/fakes/firewalld/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <sys/types.h>

namespace test_bus {

namespace {

constexpr const char* kService = "org.fedoraproject.FirewallD1";
constexpr int kStartMs = 10000;

void Signal(const QProcess& process, int signal) {
    if (process.state() == QProcess::Running) ::kill(static_cast<pid_t>(process.processId()), signal);
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

void SetError(std::string* error, const QString& text) {
    if (error != nullptr) *error = text.toStdString();
}

// A connection of its own for one short look at the bus.
template <class F>
auto WithBus(const QString& address, F&& use) {
    static int counter = 0;
    const QString name = QStringLiteral("test-bus-%1").arg(++counter);
    auto result = [&] {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        return use(bus);
    }();
    QDBusConnection::disconnectFromBus(name);
    return result;
}

}  // namespace

PrivateBus::~PrivateBus() {
    Resume();
    Stop(daemon_);
}

bool PrivateBus::Start(std::string* error) {
    if (!dir_.isValid()) {
        SetError(error, QStringLiteral("no temporary folder"));
        return false;
    }
    const QString config_path = dir_.filePath(QStringLiteral("bus.conf"));
    QFile config(config_path);
    if (!config.open(QIODevice::WriteOnly)) {
        SetError(error, QStringLiteral("cannot write ") + config_path);
        return false;
    }
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig>\n"
                                "  <listen>unix:path=%1</listen>\n"
                                "  <auth>EXTERNAL</auth>\n"
                                "  <policy context=\"default\">\n"
                                "    <allow user=\"*\"/>\n"
                                "    <allow own=\"*\"/>\n"
                                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                "    <allow eavesdrop=\"true\"/>\n"
                                "  </policy>\n"
                                "</busconfig>\n")
                     .arg(dir_.filePath(QStringLiteral("bus")))
                     .toUtf8());
    config.close();

    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                                  QStringLiteral("--config-file=") + config_path});
    if (!daemon_.waitForStarted(kStartMs)) {
        SetError(error, QStringLiteral("dbus-daemon does not start: ") + daemon_.errorString());
        return false;
    }
    QDeadlineTimer deadline(kStartMs);
    while (!daemon_.canReadLine()) {
        if (deadline.hasExpired() || daemon_.state() == QProcess::NotRunning) {
            SetError(error, QStringLiteral("dbus-daemon gave no address: ") +
                                QString::fromUtf8(daemon_.readAllStandardError()));
            return false;
        }
        daemon_.waitForReadyRead(100);
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    return !address_.isEmpty();
}

void PrivateBus::Pause() { Signal(daemon_, SIGSTOP); }
void PrivateBus::Resume() { Signal(daemon_, SIGCONT); }

FakeFirewalld::~FakeFirewalld() {
    Resume();
    Stop(process_);
}

void FakeFirewalld::Pause() { Signal(process_, SIGSTOP); }
void FakeFirewalld::Resume() { Signal(process_, SIGCONT); }

bool FakeFirewalld::Start(const QString& bus_address, const QStringList& options, std::string* error) {
    address_ = bus_address;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(FAKE_FIREWALLD_PATH),
                   QStringList{QStringLiteral("--address"), bus_address} + options);
    if (!process_.waitForStarted(kStartMs)) {
        SetError(error, QStringLiteral("fake_firewalld does not start: ") + process_.errorString());
        return false;
    }
    QDeadlineTimer deadline(kStartMs);
    for (;;) {
        const bool owned = WithBus(address_, [](QDBusConnection& bus) {
            return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
        });
        if (owned) return true;
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            SetError(error, QStringLiteral("fake_firewalld did not take its bus name"));
            return false;
        }
        QThread::msleep(20);
    }
}

QStringList FakeFirewalld::Calls() const {
    return WithBus(address_, [](QDBusConnection& bus) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), QStringLiteral("/org/fedoraproject/FirewallD1"),
            QStringLiteral("org.rigset.FakeFirewall"), QStringLiteral("calls"));
        QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return QStringList{};
        return reply.arguments().first().toStringList();
    });
}

}  // namespace test_bus
