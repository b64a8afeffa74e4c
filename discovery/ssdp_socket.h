#pragma once

// The discovery library's socket operations: the list of local IPv4
// addresses from which requests leave, the listener that has joined the
// multicast group on one adapter, the send from one local address, and the
// receive that turns one datagram into a Message.

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "discovery/ssdp_message.h"
#include "platform/udp_socket.h"

namespace ssdp {

using Ipv4 = platform::Ipv4;  // network byte order

// One local IPv4 address.
class NetworkInterface {
public:
    struct Record {
        std::string name;
        std::string address_text;
        std::string mask_text;
        Ipv4 address = 0;
        Ipv4 mask = 0;
    };

    NetworkInterface() = default;
    // The 4-byte forms are the classic conversion of the texts (all bits set
    // for a text that does not convert).
    NetworkInterface(std::string name, std::string address_text, std::string mask_text);
    NetworkInterface(std::string name, Ipv4 address, Ipv4 mask);
    virtual ~NetworkInterface() = default;
    NetworkInterface(const NetworkInterface&) = default;
    NetworkInterface& operator=(const NetworkInterface&) = default;

    const std::string& Name() const { return record_.name; }
    const std::string& AddressText() const { return record_.address_text; }
    const std::string& MaskText() const { return record_.mask_text; }
    Ipv4 Address() const { return record_.address; }
    Ipv4 Mask() const { return record_.mask; }

    // Same name, address and mask (4-byte forms).
    bool operator==(const NetworkInterface& other) const;

private:
    Record record_;
};

using InterfaceList = std::vector<NetworkInterface>;

// Kept for the start-up order of the library: the socket layer needs no
// start on this system, so this does nothing.
void EnsureWinsock();

// Builds the current list: "localhost" 127.0.0.1/255.0.0.0 first, then every
// IPv4 address of every other interface in the kernel's order (an interface
// without an address gives a 0.0.0.0 entry). When it differs from `list`,
// replaces it and returns true. Throws std::runtime_error when the kernel's
// list cannot be read.
bool UpdateNetworkInterfaces(InterfaceList& list);

// Description of the calling thread's last socket error: "text (code)".
std::string SocketErrorText();
std::string SocketErrorText(int error);

// The operating-system name and version that the search request carries:
// always the name "Windows", which the devices expect there, and
// "major.minor" of the running kernel.
std::pair<std::string, std::string> GetOsVersion();

// A send the system refused, with its error number (EPERM: a firewall
// refuses what this host sends).
class SendFailure : public std::runtime_error {
public:
    SendFailure(const std::string& text, int error_number) : std::runtime_error(text), error_number_(error_number) {}
    int ErrorNumber() const { return error_number_; }

private:
    int error_number_;
};

// A UDP socket that has joined the discovery group on one local address.
// Closed (all zero) after construction and after Close.
class MulticastSocket {
public:
    MulticastSocket() = default;
    ~MulticastSocket() { Close(); }
    MulticastSocket(const MulticastSocket&) = delete;
    MulticastSocket& operator=(const MulticastSocket&) = delete;

    // Binds 0.0.0.0:port (address reuse on), joins the group on the local
    // discovery address, takes only the groups it joined, and from then on
    // keeps only datagrams that arrived on the interface of that address.
    // 0 when open, -1 otherwise (the socket is then closed and LastError()
    // holds the error number of the step that failed).
    //
    // Its receive buffer is asked to hold `receive_buffer` bytes of answers
    // (by default a burst of kAnswerBurst answers of the largest size taken):
    // beyond the system's ceiling only where the process holds CAP_NET_ADMIN.
    // What the kernel granted is read back (ReceiveBufferCapped).
    int OpenListener(Ipv4 group_address, std::uint16_t port, Ipv4 local_address,
                     int receive_buffer = kAnswerBurst * static_cast<int>(kReceiveBufferSize));

    // Reads one waiting datagram without blocking. The flag is false when
    // nothing could be read, the datagram was empty, filled the whole buffer
    // of 2048 bytes, came in on another interface, or is not a message.
    // Throws std::runtime_error "invalid state of multicast port" when closed.
    std::pair<bool, Message> Receive();

    // Reads every datagram waiting, without blocking and without parsing
    // (the quickest way to empty the kernel's buffer in a burst), and appends
    // those that Receive would look at to `datagrams`. Returns the number of
    // datagrams read, taken or not. Throws as Receive does.
    std::size_t ReceiveWaiting(std::deque<std::string>& datagrams);
    // A datagram taken by ReceiveWaiting as Receive hands it out.
    std::pair<bool, Message> Parse(const std::string& datagram) const;

    // Datagrams that the kernel dropped for this listener since it opened,
    // its buffer being full; -1 when it cannot be read (or closed).
    long Dropped();
    // The receive buffer as the kernel reports it (twice the bytes asked,
    // for its bookkeeping), and what it would report for the bytes asked.
    int ReceiveBufferBytes() const { return receive_buffer_; }
    int ReceiveBufferWanted() const { return receive_buffer_wanted_; }
    // The system's ceiling held the buffer below what was asked.
    bool ReceiveBufferCapped() const { return receive_buffer_ < receive_buffer_wanted_; }

    // Sends the text as one datagram from the local address (a fresh socket,
    // multicast loop-back on, outgoing interface = that address) to the
    // group address and the given port. Throws std::runtime_error on failure,
    // SendFailure where the system refused the socket or the datagram.
    void SendFrom(const char* data, Ipv4 local_address, std::uint16_t port) const;
    void SendFrom(const std::string& data, Ipv4 local_address, std::uint16_t port) const {
        SendFrom(data.c_str(), local_address, port);
    }
    // The same to one station's address in place of the group; it leaves by
    // the local address's adapter alone (IP_UNICAST_IF), never by a route
    // through another one.
    void SendFromTo(const std::string& data, Ipv4 local_address, Ipv4 to, std::uint16_t port) const;

    // Waits at most timeout_ms until a datagram can be read; on kError
    // LastError() holds the error number.
    platform::UdpSocket::Wait WaitReadable(int timeout_ms);

    void Close();
    bool IsOpen() const { return socket_.IsOpen(); }
    Ipv4 GroupAddress() const { return group_address_; }
    std::uint16_t Port() const { return port_; }
    Ipv4 LocalAddress() const { return local_address_; }
    int LastError() const { return last_error_; }

    static constexpr std::size_t kReceiveBufferSize = 2048;
    // The answers of a crowded search that arrive in one burst, back to
    // back, which the listener's receive buffer is made to hold.
    static constexpr int kAnswerBurst = 1000;

private:
    // A datagram that Receive looks at: whole, and come in on the adapter.
    bool Taken(const platform::UdpSocket::Datagram& d) const;

    platform::UdpSocket socket_;
    Ipv4 group_address_ = 0;
    std::uint16_t port_ = 0;
    Ipv4 local_address_ = 0;
    int interface_index_ = 0;
    int last_error_ = 0;
    int receive_buffer_ = 0;
    int receive_buffer_wanted_ = 0;
};

}  // namespace ssdp
