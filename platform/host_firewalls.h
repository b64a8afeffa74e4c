#pragma once

// The host firewalls that can be seen without rights: ufw's own switch in
// its configuration, and the nftables service enabled at boot. firewalld is
// asked on the system bus (platform/dbus/firewalld_client.h).

#include <string>

namespace platform {

struct FirewallFiles {
    bool ufw = false;       // /etc/ufw/ufw.conf says ENABLED=yes
    bool nftables = false;  // nftables.service is enabled at boot
};

// Reads the files under `root` ("/" for this system's; tests give a folder
// of their own). A file that cannot be read says nothing.
FirewallFiles ReadFirewallFiles(const std::string& root = "/");

}  // namespace platform
