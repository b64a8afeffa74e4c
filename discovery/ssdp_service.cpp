#include "discovery/ssdp_service.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

#include "discovery/ssdp_common.h"

namespace ssdp {

class Service::Impl : public ServiceDescription {
 public:
  Impl(const std::string& url, int max_age_seconds, const ServiceDescription& description, Ipv4 local_address);
  ~Impl() override = default;

  void OpenListener();
  void RefreshInterfaces();
  bool SendNotification(const std::string& text);
  bool AnswerSearches(int duration_ms);

  std::uint16_t port_ = 0;
  Ipv4 group_address_ = 0;
  int listener_result_ = -1;
  std::string url_;
  std::string alive_;
  std::string byebye_;
  std::string response_;
  InterfaceList interfaces_;
  MulticastSocket listener_;
  ErrorMap errors_;
  Ipv4 local_address_ = 0;
};

Service::Impl::Impl(const std::string& url, int max_age_seconds, const ServiceDescription& description,
                    Ipv4 local_address)
    : ServiceDescription(description), url_(url), local_address_(local_address) {
  GroupUrl g = ParseGroupUrl(url_);
  port_ = g.port;
  group_address_ = g.group;
  DeviceSideTexts t;
  t.host = g.host;
  t.port = g.port_text;
  t.max_age_seconds = max_age_seconds;
  t.location = Location();
  t.os_version = GetOsVersion().second;
  t.product = Product();
  t.version = Version();
  t.search_target = SearchTarget();
  t.usn = Usn();
  t.sm_id = SmId();
  t.device_type = DeviceType();
  alive_ = BuildAliveNotification(t);
  byebye_ = BuildByeByeNotification(t);
  response_ = BuildSearchResponse(t);
  UpdateNetworkInterfaces(interfaces_);
  OpenListener();
}

void Service::Impl::OpenListener() {
  listener_result_ = listener_.OpenListener(group_address_, port_, local_address_);
  if (listener_result_ != 0) errors_[url_] = ListenerFailureText(local_address_, port_, listener_.LastError());
}

void Service::Impl::RefreshInterfaces() {
  if (UpdateNetworkInterfaces(interfaces_)) {
    listener_.Close();
    OpenListener();
  }
}

bool Service::Impl::SendNotification(const std::string& text) {
  RefreshInterfaces();
  bool ok = true;
  for (const NetworkInterface& i : interfaces_) {
    try {
      listener_.SendFrom(text, i.Address(), port_);
    } catch (const std::runtime_error& e) {
      errors_[i.AddressText()] = e.what();
      ok = false;
    }
  }
  return ok;
}

bool Service::Impl::AnswerSearches(int duration_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  bool ok = true;
  for (;;) {
    platform::UdpSocket::Wait w = listener_.IsOpen() ? listener_.WaitReadable(100) : platform::UdpSocket::Wait::kError;
    if (w == platform::UdpSocket::Wait::kError) {
      errors_[url_] = WaitFailureText(url_, listener_.IsOpen() ? listener_.LastError() : EBADF);
      return false;
    }
    if (w == platform::UdpSocket::Wait::kReady) {
      std::pair<bool, Message> got = listener_.Receive();
      const Message& m = got.second;
      std::string_view target = FieldText(m.search_target);
      if (got.first && FieldText(m.method) == "NK-SEARCH" && (target == "ssdp:all" || target == SearchTarget())) {
        Ipv4 local = 0;
        std::memcpy(&local, m.local_address, 4);
        for (const NetworkInterface& i : interfaces_) {
          if ((i.Address() & i.Mask()) != (local & i.Mask())) continue;
          try {
            listener_.SendFrom(response_, local, port_);
          } catch (const std::runtime_error& e) {
            errors_[i.AddressText()] = e.what();
            ok = false;
          }
          break;
        }
      }
    }
    if (Clock::now() - start >= std::chrono::milliseconds(duration_ms)) return ok;
  }
}

Service::Service(const std::string& url, int max_age_seconds, const ServiceDescription& description,
                 Ipv4 local_address)
    : impl_(std::make_unique<Impl>(url, max_age_seconds, description, local_address)) {}

Service::~Service() = default;

bool Service::SendAliveNotification() { return impl_->SendNotification(impl_->alive_); }
bool Service::SendByeByeNotification() { return impl_->SendNotification(impl_->byebye_); }
bool Service::AnswerSearches(int duration_ms) { return impl_->AnswerSearches(duration_ms); }
ServiceDescription Service::Description() const { return *impl_; }
bool Service::operator==(const ServiceDescription& other) const {
  return static_cast<const ServiceDescription&>(*impl_) == other;
}
std::string Service::TakeErrors() { return TakeErrorTexts(impl_->errors_); }
int Service::ListenerResult() const { return impl_->listener_result_; }
std::string Service::AliveText() const { return impl_->alive_; }
std::string Service::ByeByeText() const { return impl_->byebye_; }
std::string Service::ResponseText() const { return impl_->response_; }

bool FindIntKey(const IntListNode* head, int key) {
  for (const IntListNode* n = head; n != nullptr; n = n->next) {
    if (n->value == key) {
      std::cout << "d";
      return true;
    }
  }
  return false;
}

}  // namespace ssdp
