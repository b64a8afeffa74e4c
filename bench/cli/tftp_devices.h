#pragma once

// The TFTP servers of a large fleet of fake devices, as the devices run
// them: each device's server listens on its own address, port 69, on its own
// link, takes a write request (octet, 512-byte blocks) and answers it from a
// port of its own, acknowledging each block and repeating its last
// acknowledgement when the next block is late. A device on a wire answers a
// request within a few milliseconds, on a CPU of its own; a process per
// device and per transfer (in.tftpd) on the bench's few cores takes seconds
// once a thousand requests come at once. Here a thread per core serves all
// the servers, and no transfer starts a process.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/net_namespace.h"

namespace bench_cli {

struct TftpDevice {
    std::string ip;              // the device's address
    std::string link;            // its link (the server's sockets are bound to it)
    std::filesystem::path root;  // where the files it is sent go
};

class TftpDevices {
public:
    TftpDevices();
    ~TftpDevices();
    TftpDevices(const TftpDevices&) = delete;
    TftpDevices& operator=(const TftpDevices&) = delete;

    // Starts the servers of `devices` in `ns`, served by `threads` threads
    // (which run on the cores of the calling thread). False with the reason
    // in `error`.
    bool Start(const platform::NetNamespace& ns, const std::vector<TftpDevice>& devices, int threads,
               std::string& error);

private:
    struct Worker;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace bench_cli
