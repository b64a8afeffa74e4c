#include "platform/netlink_route.h"

#include <netlink/errno.h>
#include <netlink/netlink.h>

#include <cerrno>

namespace platform {

namespace {

struct Answer {
    bool done = false;
    int error = 0;
};

int OnError(sockaddr_nl*, nlmsgerr* e, void* arg) {
    auto* answer = static_cast<Answer*>(arg);
    answer->done = true;
    answer->error = -e->error;
    return NL_STOP;
}

int OnAck(nl_msg*, void* arg) {
    auto* answer = static_cast<Answer*>(arg);
    answer->done = true;
    answer->error = 0;
    return NL_STOP;
}

struct CallbackDeleter {
    void operator()(nl_cb* c) const { nl_cb_put(c); }
};
struct MessageDeleter {
    void operator()(nl_msg* m) const { nlmsg_free(m); }
};

}  // namespace

NetlinkSocket ConnectRoute(int* error) {
    NetlinkSocket sock(nl_socket_alloc());
    if (!sock) {
        *error = -NLE_NOMEM;
        return nullptr;
    }
    *error = nl_connect(sock.get(), NETLINK_ROUTE);
    if (*error < 0) return nullptr;
    return sock;
}

int SendRouteRequest(int build_result, nl_msg* raw_message) {
    std::unique_ptr<nl_msg, MessageDeleter> message(raw_message);
    if (build_result < 0 || !message) return ENOMEM;
    int error = 0;
    NetlinkSocket sock = ConnectRoute(&error);
    if (!sock) return EIO;
    nlmsg_hdr(message.get())->nlmsg_flags |= NLM_F_ACK;
    if (nl_send_auto(sock.get(), message.get()) < 0) return EIO;

    std::unique_ptr<nl_cb, CallbackDeleter> cb(nl_cb_alloc(NL_CB_DEFAULT));
    if (!cb) return ENOMEM;
    Answer answer;
    nl_cb_err(cb.get(), NL_CB_CUSTOM, OnError, &answer);
    nl_cb_set(cb.get(), NL_CB_ACK, NL_CB_CUSTOM, OnAck, &answer);
    while (!answer.done) {
        if (nl_recvmsgs(sock.get(), cb.get()) < 0 && !answer.done) return EIO;
    }
    return answer.error;
}

}  // namespace platform
