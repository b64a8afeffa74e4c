#pragma once

// A private D-Bus for tests: a dbus-daemon of its own on a socket in a
// temporary folder, and the firewalld stand-in (fake_firewalld) on it. Both
// processes end with their objects. Nothing here touches the system bus.
//
//   test_bus::PrivateBus bus;
//   ASSERT_TRUE(bus.Start(&error)) << error;
//   test_bus::FakeFirewalld firewalld;
//   ASSERT_TRUE(firewalld.Start(bus.Address(), {"--interface", "rig0=work"}, &error)) << error;
//   ... platform::FirewalldClient::OnBus(bus.Address()) ...
//   firewalld.Calls()  // every call it served, "addPort(work,1901,udp,0)"

#include "tests/fakes/firewalld/child_process.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace test_bus {

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Start(std::string* error);
    QString Address() const { return address_; }
    // Stops and continues the daemon (SIGSTOP, SIGCONT): a stalled bus.
    void Pause();
    void Resume();

private:
    QTemporaryDir dir_;
    ChildProcess daemon_;
    QString address_;
};

// fake_firewalld's options:
//   --default-zone ZONE        (default "public")
//   --interface IF=ZONE        an interface in a zone (repeatable)
//   --port ZONE=PORT/PROTO     a port open in a zone (repeatable)
// Zones named by these exist; any other zone is unknown (INVALID_ZONE).
class FakeFirewalld {
public:
    FakeFirewalld() = default;
    ~FakeFirewalld();
    FakeFirewalld(const FakeFirewalld&) = delete;
    FakeFirewalld& operator=(const FakeFirewalld&) = delete;

    // Starts the stand-in and waits until it owns firewalld's bus name.
    bool Start(const QString& bus_address, const QStringList& options, std::string* error);
    // The calls it has served, in order.
    QStringList Calls() const;
    // Stops and continues the stand-in: a firewalld that does not answer.
    void Pause();
    void Resume();

private:
    ChildProcess process_;
    QString address_;
};

}  // namespace test_bus
