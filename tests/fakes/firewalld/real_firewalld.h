#pragma once

// Debian's firewalld and polkitd, as a desktop has them, on a system bus of
// their own: a dbus-daemon on a socket that every user can reach (a member
// of the group calls as the user it is), polkitd with the system's policy
// (no password agent: a question that needs a password is refused), and
// firewalld in network and mount namespaces of its own, so that its rules,
// its configuration and its log never touch this machine's. All end with the
// object.
//
//   test_bus::RealFirewalld firewalld;
//   ASSERT_TRUE(firewalld.Start(&error)) << error;
//   ... DBUS_SYSTEM_BUS_ADDRESS=firewalld.Address() ...

#include <QString>
#include <string>
#include <vector>

#include "tests/fakes/firewalld/child_process.h"

namespace test_bus {

class RealFirewalld {
public:
    RealFirewalld() = default;
    ~RealFirewalld();
    RealFirewalld(const RealFirewalld&) = delete;
    RealFirewalld& operator=(const RealFirewalld&) = delete;

    // Starts the bus, polkitd and firewalld, and waits until both own their
    // names; false with a reason otherwise. firewalld runs in a network
    // namespace of its own, or in the one whose handle is given (it then
    // guards that namespace's traffic, as on a desktop).
    bool Start(std::string* error, int network_namespace_fd = -1);
    QString Address() const { return address_; }
    // Runs firewall-cmd with the words given, as root on this bus; true when
    // it ended with 0. firewalld knows rigset's service from the package.
    bool FirewallCmd(const std::vector<std::string>& words) const;

private:
    bool WaitForName(const char* name, ChildProcess& owner, std::string* error);

    std::string dir_;  // removed at the end
    ChildProcess bus_;
    ChildProcess polkit_;
    ChildProcess firewalld_;
    QString address_;
};

}  // namespace test_bus
