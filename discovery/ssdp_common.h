#pragma once

// Pieces that the finder and the service side share.

#include <cstdint>
#include <map>
#include <string>

#include "discovery/ssdp_socket.h"

namespace ssdp {

// The parts of a group URL ("http://239.255.255.250:1901") that an endpoint
// needs.
struct GroupUrl {
  std::string host;
  std::string port_text;
  std::uint16_t port = 0;
  Ipv4 group = 0;
};

// Parses the URL; throws std::invalid_argument "invalid stoi argument" when
// it has no port, the URL parser's exception when it does not parse, and
// std::runtime_error when the host is not an IPv4 address.
GroupUrl ParseGroupUrl(const std::string& url);

// Error texts keyed by a local address text or the URL text, in key order.
using ErrorMap = std::map<std::string, std::string>;

// All texts joined in key order, without separators; the map is emptied.
std::string TakeErrorTexts(ErrorMap& errors);

// "select on <url> failed, errno = <text>".
std::string WaitFailureText(const std::string& url, int error);

// Text for a listener that could not be opened.
std::string ListenerFailureText(Ipv4 local_address, std::uint16_t port, int error);

}  // namespace ssdp
