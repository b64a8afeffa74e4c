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

    bool SendNotification(const std::string& text);
    bool AnswerSearches(int duration_ms);

    GroupEndpoint endpoint_;  // group, port, URL, interfaces, listener, errors
    std::string alive_;
    std::string byebye_;
    std::string response_;
};

Service::Impl::Impl(const std::string& url, int max_age_seconds, const ServiceDescription& description,
                    Ipv4 local_address)
    : ServiceDescription(description), endpoint_(url, local_address) {
    DeviceSideTexts t;
    t.host = endpoint_.url.host;
    t.port = endpoint_.url.port_text;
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
    endpoint_.OpenListener();
}

bool Service::Impl::SendNotification(const std::string& text) {
    endpoint_.RefreshInterfaces();
    return endpoint_.SendFromEveryInterface(text);
}

bool Service::Impl::AnswerSearches(int duration_ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool ok = true;
    MulticastSocket& listener = endpoint_.listener;
    for (;;) {
        platform::UdpSocket::Wait w =
            listener.IsOpen() ? listener.WaitReadable(100) : platform::UdpSocket::Wait::kError;
        if (w == platform::UdpSocket::Wait::kError) {
            endpoint_.errors[endpoint_.url_text] =
                WaitFailureText(endpoint_.url_text, listener.IsOpen() ? listener.LastError() : EBADF);
            return false;
        }
        if (w == platform::UdpSocket::Wait::kReady) {
            std::pair<bool, Message> got = listener.Receive();
            const Message& m = got.second;
            std::string_view target = FieldText(m.search_target);
            if (got.first && FieldText(m.method) == "NK-SEARCH" && (target == "ssdp:all" || target == SearchTarget())) {
                Ipv4 local = 0;
                std::memcpy(&local, m.local_address, 4);
                for (const NetworkInterface& i : endpoint_.interfaces) {
                    if ((i.Address() & i.Mask()) != (local & i.Mask())) continue;
                    try {
                        listener.SendFrom(response_, local, endpoint_.url.port);
                    } catch (const std::runtime_error& e) {
                        endpoint_.errors[i.AddressText()] = e.what();
                        ok = false;
                    }
                    break;
                }
            }
        }
        if (Clock::now() - start >= std::chrono::milliseconds(duration_ms)) return ok;
    }
}

Service::Service(const std::string& url, int max_age_seconds, const ServiceDescription& description, Ipv4 local_address)
    : impl_(std::make_unique<Impl>(url, max_age_seconds, description, local_address)) {}

Service::~Service() = default;

bool Service::SendAliveNotification() { return impl_->SendNotification(impl_->alive_); }
bool Service::SendByeByeNotification() { return impl_->SendNotification(impl_->byebye_); }
bool Service::AnswerSearches(int duration_ms) { return impl_->AnswerSearches(duration_ms); }
// The description part of the service is what is asked for.
// The copy takes only the ServiceDescription part of the implementation, on
// purpose: that part is the description.
ServiceDescription Service::Description() const { return *impl_; }  // NOLINT(cppcoreguidelines-slicing): see above
bool Service::operator==(const ServiceDescription& other) const {
    return static_cast<const ServiceDescription&>(*impl_) == other;
}
std::string Service::TakeErrors() { return TakeErrorTexts(impl_->endpoint_.errors); }
int Service::ListenerResult() const { return impl_->endpoint_.listener_result; }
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
