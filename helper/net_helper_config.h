#pragma once

// The administrator's leave for public networks: the helper adds an address
// outside the private ranges only in a network listed in its configuration
// file (platform::net_helper::kConfigPath), which the package installs as a
// conffile that explains itself.
//
// Form: one network a line in CIDR form ("203.0.113.0/24"), host bits clear;
// '#' starts a comment; blank lines and spaces around are ignored. A network
// allows the /24s that lie wholly inside it (prefix 24 or shorter).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "helper/net_helper_request.h"

namespace nethelper {

// The networks of a file's text; a malformed line is skipped and counted in
// *bad_lines.
std::vector<Network> ParseNetworks(std::string_view text, std::size_t* bad_lines);

struct AdministratorNetworks {
    std::vector<Network> networks;
    // Why the file or some of its lines were ignored, for the log; empty
    // when all was read or there is no file.
    std::string note;
};

// Reads the file at `path` (an absolute path; no link followed, at most 64
// KiB). A file that is not a regular file, is not owned by root, or may be
// written by anyone but root (others, a group other than root's, an
// extended ACL), or that lies in a folder of which that is true (each
// folder above it, see root_file_trust.h), is ignored whole; so is one the
// caller cannot read. The note says why.
AdministratorNetworks ReadAdministratorNetworks(const char* path);

}  // namespace nethelper
