#include "discovery/service_finder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "discovery/ssdp_common.h"
#include "discovery/ssdp_constants.h"

namespace ssdp {

ServiceDescription::ServiceDescription(std::string location, std::string usn, std::string search_target,
                                       std::string product, std::string version, std::string sm_id,
                                       std::string device_type, std::string firmware_version, std::string info_1,
                                       std::string info_2, std::string info_3, std::string mac)
    : location_(std::move(location)),
      usn_(std::move(usn)),
      search_target_(std::move(search_target)),
      sm_id_(std::move(sm_id)),
      device_type_(std::move(device_type)),
      firmware_version_(std::move(firmware_version)),
      info_1_(std::move(info_1)),
      info_2_(std::move(info_2)),
      info_3_(std::move(info_3)),
      mac_(std::move(mac)),
      product_(std::move(product)),
      version_(std::move(version)) {}

bool ServiceDescription::operator==(const ServiceDescription& other) const {
    return search_target_ == other.search_target_ && usn_ == other.usn_;
}

class ServiceFinder::Impl {
public:
    Impl(const std::string& url, const std::string& product, const std::string& version,
         const std::string& search_target, const std::string& device_type_filter, const FinderSetup& setup);
    virtual ~Impl() = default;

    bool SendSearchRequest();
    std::int32_t CollectAnswers(const Callback& callback, int duration_ms);
    // Handles one accepted message; true when it ends the exchange.
    bool Handle(const Message& m, const Callback& callback);

    FinderSetup setup_;
    GroupEndpoint endpoint_;  // group, port, URL, interfaces, listener, errors
    std::string search_target_;
    std::string device_type_filter_;
    std::string request_;
    // Datagrams read from the listener and not yet handled.
    std::deque<std::string> waiting_;
    // Datagrams read but left unhandled when a collection ended: answers
    // lost, as those the kernel dropped.
    long unhandled_ = 0;
};

ServiceFinder::Impl::Impl(const std::string& url, const std::string& product, const std::string& version,
                          const std::string& search_target, const std::string& device_type_filter,
                          const FinderSetup& setup)
    : setup_(setup),
      endpoint_(url, setup.local_address),
      search_target_(search_target.empty() ? "ssdp:all" : search_target),
      device_type_filter_(device_type_filter) {
    SearchRequestTexts texts;
    texts.host = endpoint_.url.host;
    texts.port = endpoint_.url.port_text;
    texts.os_version = GetOsVersion().second;
    texts.product = product;
    texts.version = version;
    texts.search_target = search_target_;
    texts.user_argument[0] = setup_.arguments.USER_ARGUMENT1;
    texts.user_argument[1] = setup_.arguments.USER_ARGUMENT2;
    texts.user_argument[2] = setup_.arguments.USER_ARGUMENT3;
    texts.user_argument[3] = setup_.arguments.USER_ARGUMENT4;
    texts.user_argument[4] = setup_.arguments.USER_ARGUMENT5;
    request_ = BuildSearchRequest(texts);
    endpoint_.receive_buffer = setup_.receive_buffer;
    endpoint_.OpenListener();
}

bool ServiceFinder::Impl::SendSearchRequest() {
    endpoint_.RefreshInterfaces();
    if (!endpoint_.listener.IsOpen()) {
        // Nothing could hear the answers: send nothing, the failure is recorded.
        endpoint_.errors[endpoint_.url_text] = endpoint_.listener_failure;
        return false;
    }
    if (setup_.destination != 0) {
        endpoint_.local_send_error = 0;
        try {
            endpoint_.listener.SendFromTo(request_, setup_.local_address, setup_.destination, endpoint_.url.port);
        } catch (const SendFailure& e) {
            endpoint_.errors[platform::FormatIpv4(setup_.local_address)] = e.what();
            endpoint_.local_send_error = e.ErrorNumber();
            return false;
        } catch (const std::runtime_error& e) {
            endpoint_.errors[platform::FormatIpv4(setup_.local_address)] = e.what();
            return false;
        }
        return true;
    }
    return endpoint_.SendFromEveryInterface(request_);
}

bool ServiceFinder::Impl::Handle(const Message& m, const Callback& callback) {
    std::string_view method = FieldText(m.method);
    if (method == "NK-SEARCH") return false;
    if (!device_type_filter_.empty() && device_type_filter_ != FieldText(m.device_type)) return false;
    if (search_target_ != "ssdp:all" && search_target_ != FieldText(m.search_target)) return false;

    ServiceUpdateEvent event;
    if (method == "OK") {
        event.kind = ServiceUpdateEvent::kResponse;
        event.description = ServiceDescription(
            std::string(FieldText(m.location)), std::string(FieldText(m.usn)), std::string(FieldText(m.search_target)),
            "", "", std::string(FieldText(m.sm_id)), std::string(FieldText(m.device_type)),
            std::string(FieldText(m.firmware_version)), std::string(FieldText(m.info_1)),
            std::string(FieldText(m.info_2)), std::string(FieldText(m.info_3)), std::string(FieldText(m.mac)));
        if (callback) callback(event);
        if (setup_.table == nullptr) return FieldText(m.flag) == "2";
        AnswerOutcome outcome = setup_.table->ApplyAnswer(m, setup_.arguments);
        return outcome != AnswerOutcome::kContinue;
    }
    if (method == "NK-NOTIFY") {
        event.kind = FieldText(m.notification_subtype) == "ssdp:byebye" ? ServiceUpdateEvent::kByeBye
                                                                        : ServiceUpdateEvent::kAlive;
        event.description = ServiceDescription(std::string(FieldText(m.location)), std::string(FieldText(m.usn)),
                                               std::string(FieldText(m.search_target)), "", "",
                                               std::string(FieldText(m.sm_id)), std::string(FieldText(m.device_type)));
        if (callback) callback(event);
    }
    return false;
}

std::int32_t ServiceFinder::Impl::CollectAnswers(const Callback& callback, int duration_ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::int32_t result = 1;
    MulticastSocket& listener = endpoint_.listener;
    auto record = [this](std::string text) { endpoint_.errors[endpoint_.url_text] = std::move(text); };
    for (;;) {
        bool wait_failed = false;
        if (!listener.IsOpen()) {
            record(endpoint_.listener_failure.empty() ? WaitFailureText(endpoint_.url_text, EBADF)
                                                      : endpoint_.listener_failure);
            wait_failed = true;
        } else if (listener.ReceiveWaiting(waiting_), !waiting_.empty()) {
            const std::pair<bool, Message> got = listener.Parse(waiting_.front());
            waiting_.pop_front();
            if (got.first && Handle(got.second, callback)) return result;
        } else {
            switch (listener.WaitReadable(kAnswerWaitMs)) {
                case platform::UdpSocket::Wait::kError:
                    record(WaitFailureText(endpoint_.url_text, listener.LastError()));
                    wait_failed = true;
                    break;
                case platform::UdpSocket::Wait::kTimeout:
                case platform::UdpSocket::Wait::kReady:
                    break;
            }
        }
        if (wait_failed) result = 0;
        // A stop ends the collection as if the time had run out. What was
        // read and not handled by then counts as lost.
        if (setup_.stop.stop_requested() || Clock::now() - start >= std::chrono::milliseconds(duration_ms)) {
            unhandled_ += static_cast<long>(waiting_.size());
            waiting_.clear();
            return setup_.arguments.IsSettingCommand() ? -1 : result;
        }
        if (wait_failed) return result;
    }
}

ServiceFinder::ServiceFinder(const std::string& url, const std::string& product, const std::string& version,
                             const std::string& search_target, const std::string& device_type_filter,
                             const FinderSetup& setup)
    : impl_(std::make_unique<Impl>(url, product, version, search_target, device_type_filter, setup)) {}

ServiceFinder::~ServiceFinder() = default;

bool ServiceFinder::SendSearchRequest() { return impl_->SendSearchRequest(); }
void ServiceFinder::RefreshInterfaces() { impl_->endpoint_.RefreshInterfaces(); }
std::int32_t ServiceFinder::CollectAnswers(const Callback& callback, int duration_ms) {
    return impl_->CollectAnswers(callback, duration_ms);
}
long ServiceFinder::DroppedDatagrams() { return impl_->endpoint_.listener.Dropped(); }
long ServiceFinder::UnhandledAnswers() const { return impl_->unhandled_; }
int ServiceFinder::ReceiveBufferBytes() const { return impl_->endpoint_.listener.ReceiveBufferBytes(); }
int ServiceFinder::ReceiveBufferWanted() const { return impl_->endpoint_.listener.ReceiveBufferWanted(); }
int ServiceFinder::LocalSendError() const { return impl_->endpoint_.local_send_error; }
std::string ServiceFinder::GetUrl() const { return impl_->endpoint_.url_text; }
std::string ServiceFinder::TakeErrors() { return TakeErrorTexts(impl_->endpoint_.errors); }
std::string ServiceFinder::RequestText() const { return impl_->request_; }

std::ostream& operator<<(std::ostream& out, const ServiceFinder::ServiceUpdateEvent& event) {
    switch (event.kind) {
        case ServiceFinder::ServiceUpdateEvent::kAlive:
            out << "notify_alive ";
            break;
        case ServiceFinder::ServiceUpdateEvent::kByeBye:
            out << "notify_byebye ";
            break;
        case ServiceFinder::ServiceUpdateEvent::kResponse:
            out << "response OK ";
            break;
        default:
            break;
    }
    const ServiceDescription& d = event.description;
    out << "USN: " << d.Usn() << "\n";
    out << "ST:" << d.SearchTarget() << "\n";
    out << "DEV_TYPE:" << d.DeviceType() << "\n";
    out << "FW_VERSION:" << d.FirmwareVersion() << "\n";
    out << "INFO_1:" << d.Info1() << "\n";
    out << "INFO_2:" << d.Info2() << "\n";
    out << "INFO_3:" << d.Info3() << "\n";
    out << "LOCATION:" << d.Location() << "\n";
    out << "PRODUCT:" << d.Product() << "/" << d.Version() << "\n";
    return out;
}

}  // namespace ssdp
