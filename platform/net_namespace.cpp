#include "platform/net_namespace.h"

#include <fcntl.h>
#include <net/if.h>
#include <netlink/addr.h>
#include <netlink/errno.h>
#include <netlink/netlink.h>
#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <netlink/route/link/veth.h>
#include <netlink/socket.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/ipv4_interfaces.h"
#include "platform/udp_socket.h"

namespace platform {

namespace {

int OpenOwnNamespace() { return ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC); }

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

// Runs fn with a connected rtnetlink socket of the calling thread's namespace.
bool WithNetlink(std::string* error, const std::function<int(nl_sock*)>& fn) {
    nl_sock* sock = nl_socket_alloc();
    if (sock == nullptr) {
        SetError(error, "nl_socket_alloc failed");
        return false;
    }
    int err = nl_connect(sock, NETLINK_ROUTE);
    if (err >= 0) err = fn(sock);
    nl_socket_free(sock);
    if (err < 0) {
        SetError(error, nl_geterror(err));
        return false;
    }
    return true;
}

int LinkUp(nl_sock* sock, const char* name) {
    rtnl_link* link = nullptr;
    int err = rtnl_link_get_kernel(sock, 0, name, &link);
    if (err < 0) return err;
    rtnl_link* change = rtnl_link_alloc();
    rtnl_link_set_flags(change, IFF_UP);
    err = rtnl_link_change(sock, link, change, 0);
    rtnl_link_put(change);
    rtnl_link_put(link);
    return err;
}

}  // namespace

std::unique_ptr<NetNamespace> NetNamespace::Create(std::string* error) {
    int fd = -1;
    std::string failure;
    // unshare on a helper thread: the caller's thread keeps its namespace, and
    // the new one lives on through the handle after the helper ends.
    std::thread helper([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            failure = "unshare(CLONE_NEWNET): " + ErrorNumberText(errno);
            return;
        }
        fd = OpenOwnNamespace();
        if (fd < 0) {
            failure = "open namespace handle: " + ErrorNumberText(errno);
            return;
        }
        WithNetlink(&failure, [](nl_sock* s) { return LinkUp(s, "lo"); });
    });
    helper.join();
    if (!failure.empty()) {
        if (fd >= 0) ::close(fd);
        SetError(error, failure);
        return nullptr;
    }
    return std::unique_ptr<NetNamespace>(new NetNamespace(fd));
}

NetNamespace::~NetNamespace() {
    if (fd_ >= 0) ::close(fd_);
}

bool NetNamespace::Run(const std::function<void()>& fn) const {
    bool ran = false;
    std::thread t([&] {
        if (::setns(fd_, CLONE_NEWNET) != 0) return;
        ran = true;
        fn();
    });
    t.join();
    return ran;
}

NetNamespace::Scope::Scope(const NetNamespace& ns) {
    saved_ = OpenOwnNamespace();
    if (saved_ < 0) return;
    entered_ = ::setns(ns.fd_, CLONE_NEWNET) == 0;
}

NetNamespace::Scope::~Scope() {
    if (saved_ >= 0) {
        if (entered_) ::setns(saved_, CLONE_NEWNET);
        ::close(saved_);
    }
}

bool NetNamespace::AddVethPair(const std::string& name, const NetNamespace& peer, const std::string& peer_name,
                               std::string* error) const {
    bool ok = false;
    bool ran = Run([&] {
        ok = WithNetlink(error, [&](nl_sock* s) {
            rtnl_link* link = rtnl_link_veth_alloc();
            if (link == nullptr) return -NLE_NOMEM;
            rtnl_link_set_name(link, name.c_str());
            rtnl_link* other = rtnl_link_veth_get_peer(link);
            rtnl_link_set_name(other, peer_name.c_str());
            if (&peer != this) rtnl_link_set_ns_fd(other, peer.fd_);
            rtnl_link_put(other);
            int err = rtnl_link_add(s, link, NLM_F_CREATE | NLM_F_EXCL);
            rtnl_link_veth_release(link);
            return err;
        });
    });
    if (!ran) SetError(error, "cannot enter the namespace");
    return ran && ok;
}

bool NetNamespace::AddAddress(const std::string& link_name, const std::string& cidr, std::string* error) const {
    bool ok = false;
    bool ran = Run([&] {
        ok = WithNetlink(error, [&](nl_sock* s) {
            int index = static_cast<int>(if_nametoindex(link_name.c_str()));
            if (index == 0) return -NLE_OBJ_NOTFOUND;
            nl_addr* local = nullptr;
            int err = nl_addr_parse(cidr.c_str(), AF_INET, &local);
            if (err < 0) return err;
            rtnl_addr* addr = rtnl_addr_alloc();
            rtnl_addr_set_ifindex(addr, index);
            rtnl_addr_set_local(addr, local);
            // The broadcast address of the network, as "ip addr add ... brd +".
            unsigned prefix = nl_addr_get_prefixlen(local);
            if (prefix < 31) {
                std::uint32_t a = 0;
                std::memcpy(&a, nl_addr_get_binary_addr(local), 4);
                std::uint32_t b = a | ~PrefixMask(static_cast<int>(prefix));
                nl_addr* brd = nl_addr_build(AF_INET, &b, 4);
                rtnl_addr_set_broadcast(addr, brd);
                nl_addr_put(brd);
            }
            err = rtnl_addr_add(s, addr, 0);
            rtnl_addr_put(addr);
            nl_addr_put(local);
            return err;
        });
    });
    if (!ran) SetError(error, "cannot enter the namespace");
    return ran && ok;
}

bool NetNamespace::SetLinkUp(const std::string& link_name, std::string* error) const {
    bool ok = false;
    bool ran = Run([&] { ok = WithNetlink(error, [&](nl_sock* s) { return LinkUp(s, link_name.c_str()); }); });
    if (!ran) SetError(error, "cannot enter the namespace");
    return ran && ok;
}

bool NetNamespace::WaitLinkRunning(const std::string& link_name, int timeout_ms, std::string* error) const {
    bool running = false;
    bool ran = Run([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!running) {
            WithNetlink(error, [&](nl_sock* s) {
                rtnl_link* link = nullptr;
                int err = rtnl_link_get_kernel(s, 0, link_name.c_str(), &link);
                if (err < 0) return err;
                running = (rtnl_link_get_flags(link) & IFF_RUNNING) != 0;
                rtnl_link_put(link);
                return 0;
            });
            if (running || std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    if (!ran)
        SetError(error, "cannot enter the namespace");
    else if (!running)
        SetError(error, "link " + link_name + " did not come up");
    return ran && running;
}

int NetNamespace::RunProgram(const std::vector<std::string>& argv) const {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::setns(fd_, CLONE_NEWNET) != 0) ::_exit(127);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace platform
