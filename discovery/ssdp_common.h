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

// What the finder and the service side both keep: the group, the local
// addresses, the listener and the error texts.
struct GroupEndpoint {
    // Parses the URL (see ParseGroupUrl) and builds the interface list; the
    // listener stays closed until OpenListener.
    GroupEndpoint(const std::string& url, Ipv4 local_address);

    // Opens the listener on the local address; a failure is recorded under
    // the URL text. Returns the listener's result (0 or -1).
    int OpenListener();
    // Rebuilds the interface list; reopens the listener when it changed.
    void RefreshInterfaces();
    // Sends the text from every local address to the group, recording each
    // failure under the address text; true when none failed.
    bool SendFromEveryInterface(const std::string& text);

    GroupUrl url;
    std::string url_text;
    Ipv4 local_address = 0;
    InterfaceList interfaces;
    MulticastSocket listener;
    // Bytes asked for the listener's receive buffer; 0: the listener's own
    // (a burst of answers).
    int receive_buffer = 0;
    int listener_result = -1;
    std::string listener_failure;
    ErrorMap errors;
    // The error number of the last send from the local address that the
    // system refused; 0 when it went out (or was not tried).
    int local_send_error = 0;
};

}  // namespace ssdp
