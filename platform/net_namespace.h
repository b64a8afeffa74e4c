#pragma once

// Private network namespaces for tests and for trying the program by hand,
// so that multicast traffic never reaches the machine's real network.
//
// A NetNamespace is anonymous: it lives while the object holds its handle
// (no entry under /var/run/netns), and everything inside it, veth ends
// included, goes away with it. Creating one needs CAP_SYS_ADMIN (root).
//
// Network namespaces belong to threads: Enter switches only the calling
// thread, and a socket stays in the namespace in which it was created, so a
// socket made inside a namespace can be used from any thread afterwards.
//
//   auto host = platform::NetNamespace::Create(&error);
//   auto devs = platform::NetNamespace::Create(&error);
//   host->AddVethPair("h0", *devs, "d0", &error);
//   host->AddAddress("h0", "10.9.0.1/24", &error);  host->SetLinkUp("h0", &error);
//   devs->AddAddress("d0", "10.9.0.2/24", &error);  devs->SetLinkUp("d0", &error);
//   host->Run([] { ... code that sees only the host namespace ... });

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class NetNamespace {
public:
    // A new namespace whose loopback interface is up; nullptr and an error
    // text when the system refuses it.
    static std::unique_ptr<NetNamespace> Create(std::string* error);

    ~NetNamespace();
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    // Runs fn on a fresh thread that lives in this namespace and waits for it.
    // False when the thread could not enter the namespace (fn did not run).
    bool Run(const std::function<void()>& fn) const;

    // Moves the calling thread into the namespace until the guard ends.
    class Scope {
    public:
        explicit Scope(const NetNamespace& ns);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool Entered() const { return entered_; }

    private:
        int saved_ = -1;
        bool entered_ = false;
    };

    // A veth pair: `name` here, `peer_name` in `peer` (which may be this
    // namespace too). Both ends stay down until SetLinkUp.
    bool AddVethPair(const std::string& name, const NetNamespace& peer, const std::string& peer_name,
                     std::string* error) const;
    // Adds an IPv4 address in CIDR form ("10.9.0.1/24") to the link.
    bool AddAddress(const std::string& link, const std::string& cidr, std::string* error) const;
    bool SetLinkUp(const std::string& link, std::string* error) const;
    // Waits until the link is operational (IFF_RUNNING): before that the
    // kernel drops what is sent on it. False after timeout_ms.
    bool WaitLinkRunning(const std::string& link, int timeout_ms, std::string* error) const;

    // Runs a program (argv[0] looked up in PATH) inside the namespace with the
    // caller's standard streams, waits for it and returns its exit code
    // (128 + signal number when a signal ended it, -1 when it could not start).
    int RunProgram(const std::vector<std::string>& argv) const;

    int Handle() const { return fd_; }

private:
    explicit NetNamespace(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform
