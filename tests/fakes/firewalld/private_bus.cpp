#include "tests/fakes/firewalld/private_bus.h"

#include "tests/fakes/firewalld/bus_config.h"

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

PrivateBus::~PrivateBus() { daemon_.Stop(); }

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
    config.write(QByteArray::fromStdString(OpenBusConfig(dir_.filePath(QStringLiteral("bus")).toStdString())));
    config.close();

    if (!daemon_.Start({"dbus-daemon", "--nofork", "--print-address", "--config-file=" + config_path.toStdString()},
                       /*capture_output=*/true, error)) {
        return false;
    }
    std::string line;
    if (!daemon_.ReadLine(&line, std::chrono::milliseconds(kStartMs))) {
        SetError(error, QStringLiteral("dbus-daemon gave no address"));
        return false;
    }
    address_ = QString::fromStdString(line).trimmed();
    return !address_.isEmpty();
}

void PrivateBus::Pause() { daemon_.Signal(SIGSTOP); }
void PrivateBus::Resume() { daemon_.Signal(SIGCONT); }

FakeFirewalld::~FakeFirewalld() { process_.Stop(); }

void FakeFirewalld::Pause() { process_.Signal(SIGSTOP); }
void FakeFirewalld::Resume() { process_.Signal(SIGCONT); }

bool FakeFirewalld::Start(const QString& bus_address, const QStringList& options, std::string* error) {
    address_ = bus_address;
    std::vector<std::string> arguments = {FAKE_FIREWALLD_PATH, "--address", bus_address.toStdString()};
    for (const QString& option : options) arguments.push_back(option.toStdString());
    if (!process_.Start(arguments, /*capture_output=*/false, error)) return false;
    QDeadlineTimer deadline(kStartMs);
    for (;;) {
        const bool owned = WithBus(address_, [](QDBusConnection& bus) {
            return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
        });
        if (owned) return true;
        if (deadline.hasExpired() || !process_.Running()) {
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
