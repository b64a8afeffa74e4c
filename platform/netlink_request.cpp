#include "platform/netlink_request.h"

#include <netlink/errno.h>
#include <netlink/netlink.h>
#include <netlink/socket.h>

#include <cerrno>
#include <memory>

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

struct SocketDeleter {
  void operator()(nl_sock* s) const { nl_socket_free(s); }
};
struct CallbackDeleter {
  void operator()(nl_cb* c) const { nl_cb_put(c); }
};

}  // namespace

int SendRouteRequest(nl_msg* message) {
  std::unique_ptr<nl_sock, SocketDeleter> sock(nl_socket_alloc());
  if (!sock) return ENOMEM;
  if (nl_connect(sock.get(), NETLINK_ROUTE) < 0) return errno != 0 ? errno : EIO;
  nlmsghdr* header = nlmsg_hdr(message);
  header->nlmsg_flags |= NLM_F_ACK;
  if (nl_send_auto(sock.get(), message) < 0) return errno != 0 ? errno : EIO;

  std::unique_ptr<nl_cb, CallbackDeleter> cb(nl_cb_alloc(NL_CB_DEFAULT));
  if (!cb) return ENOMEM;
  Answer answer;
  nl_cb_err(cb.get(), NL_CB_CUSTOM, OnError, &answer);
  nl_cb_set(cb.get(), NL_CB_ACK, NL_CB_CUSTOM, OnAck, &answer);
  while (!answer.done) {
    int rc = nl_recvmsgs(sock.get(), cb.get());
    if (rc < 0 && !answer.done) return EIO;
  }
  return answer.error;
}

}  // namespace platform
