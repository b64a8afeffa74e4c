#include "cli/run/adapter_exchanges.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "discovery/device_key.h"
#include "discovery/ssdp_common.h"
#include "discovery/ssdp_constants.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

std::string RequestText(const ssdp::ExchangeSettings& settings, const ssdp::GroupUrl& url) {
    ssdp::SearchRequestTexts texts;
    texts.host = url.host;
    texts.port = url.port_text;
    texts.os_version = ssdp::GetOsVersion().second;
    texts.product = settings.product;
    texts.version = settings.version;
    texts.search_target = settings.search_target.empty() ? "ssdp:all" : settings.search_target;
    texts.user_argument[0] = settings.arguments.USER_ARGUMENT1;
    texts.user_argument[1] = settings.arguments.USER_ARGUMENT2;
    texts.user_argument[2] = settings.arguments.USER_ARGUMENT3;
    texts.user_argument[3] = settings.arguments.USER_ARGUMENT4;
    texts.user_argument[4] = settings.arguments.USER_ARGUMENT5;
    return ssdp::BuildSearchRequest(texts);
}

// The address an answer comes from (its location), 0 when it names none.
platform::Ipv4 AnswerAddress(const ssdp::Message& m) {
    std::string address;
    if (!ssdp::ReduceLocation(ssdp::FieldText(m.location), address)) return 0;
    return platform::ParseIpv4(address).value_or(0);
}

// Whether an answer ends the exchange, as it would a finder's of its own.
bool Handle(const ssdp::ExchangeSettings& settings, const ssdp::Message& m, ssdp::DeviceTable& table,
            const ssdp::ServiceFinder::Callback& callback) {
    if (!settings.device_type_filter.empty() && settings.device_type_filter != ssdp::FieldText(m.device_type))
        return false;
    const std::string target = settings.search_target.empty() ? "ssdp:all" : settings.search_target;
    if (target != "ssdp:all" && target != ssdp::FieldText(m.search_target)) return false;
    if (callback) {
        ssdp::ServiceFinder::ServiceUpdateEvent event;
        event.kind = ssdp::ServiceFinder::ServiceUpdateEvent::kResponse;
        event.description = ssdp::ServiceDescription(
            std::string(ssdp::FieldText(m.location)), std::string(ssdp::FieldText(m.usn)),
            std::string(ssdp::FieldText(m.search_target)), "", "", std::string(ssdp::FieldText(m.sm_id)),
            std::string(ssdp::FieldText(m.device_type)), std::string(ssdp::FieldText(m.firmware_version)),
            std::string(ssdp::FieldText(m.info_1)), std::string(ssdp::FieldText(m.info_2)),
            std::string(ssdp::FieldText(m.info_3)), std::string(ssdp::FieldText(m.mac)));
        callback(event);
    }
    return table.ApplyAnswer(m, settings.arguments) != ssdp::AnswerOutcome::kContinue;
}

}  // namespace

AdapterExchanges::AdapterExchanges(platform::Ipv4 local_address) : local_address_(local_address) {}

AdapterExchanges::~AdapterExchanges() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    if (receiver_.joinable()) receiver_.join();
}

std::string AdapterExchanges::Open() {
    // Under mutex_.
    if (opened_) return open_failure_;
    opened_ = true;
    const ssdp::GroupUrl url = ssdp::ParseGroupUrl(ssdp::kDiscoveryUrl);
    if (listener_.OpenListener(url.group, url.port, local_address_) != 0) {
        open_failure_ = ssdp::ListenerFailureText(local_address_, url.port, listener_.LastError());
        return open_failure_;
    }
    receiver_ = std::thread([this] { Receive(); });
    return {};
}

void AdapterExchanges::Receive() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (closing_) return;
        }
        const platform::UdpSocket::Wait wait =
            broken_.load() ? platform::UdpSocket::Wait::kError : listener_.WaitReadable(ssdp::kAnswerWaitMs);
        if (wait == platform::UdpSocket::Wait::kError) {
            const int error = broken_.load() ? EIO : listener_.LastError();
            Fail(ssdp::WaitFailureText(ssdp::kDiscoveryUrl, error));
            return;
        }
        if (wait != platform::UdpSocket::Wait::kReady) continue;
        std::pair<bool, ssdp::Message> got;
        try {
            got = listener_.Receive();
        } catch (const std::exception& e) {
            Fail(e.what());
            return;
        }
        if (got.first && ssdp::FieldText(got.second.method) == "OK") HandOn(got.second);
    }
}

void AdapterExchanges::Fail(const std::string& reason) {
    std::lock_guard lock(mutex_);
    open_failure_ = reason.empty() ? std::string("the discovery listener failed") : reason;
    for (Waiter& w : waiters_) w.changed.notify_all();
}

void AdapterExchanges::HandOn(const ssdp::Message& message) {
    // The same device by the one rule of device_key.h, also for a MAC
    // that does not parse.
    const std::string_view mac = ssdp::FieldText(message.mac);
    const std::string device = mac.empty() ? std::string() : ssdp::DeviceKey(mac);
    const platform::Ipv4 from = AnswerAddress(message);
    std::lock_guard lock(mutex_);
    for (Waiter& w : waiters_) {
        const bool named = !device.empty() && device == w.device;
        const bool there = w.at != 0 && from == w.at;
        if (!named && !there) continue;
        w.heard.push_back(message);
        w.changed.notify_all();
    }
}

ssdp::ExchangeResult AdapterExchanges::Ask(const ssdp::ExchangeSettings& settings, const Heard& heard) {
    ssdp::ExchangeResult result;
    std::string request;
    ssdp::GroupUrl url;
    try {
        url = ssdp::ParseGroupUrl(settings.url);
        request = RequestText(settings, url);
    } catch (const std::exception& e) {
        result.errors = e.what();
        return result;
    }
    std::list<Waiter>::iterator waiter;
    {
        std::lock_guard lock(mutex_);
        if (std::string failure = Open(); !failure.empty()) {
            result.errors = failure;
            return result;
        }
        // Listening before the request leaves: no answer comes too early.
        waiter = waiters_.emplace(waiters_.end());
        const std::string& named = settings.arguments.USER_ARGUMENT1;
        if (!named.empty()) waiter->device = ssdp::DeviceKey(named);
        waiter->at = settings.destination;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(settings.duration_ms);
    bool sent = true;
    try {
        if (settings.destination != 0) {
            try {
                listener_.SendFromTo(request, local_address_, settings.destination, url.port);
            } catch (const ssdp::SendFailure& e) {
                result.send_error = e.ErrorNumber();
                throw;
            }
        } else {
            ssdp::InterfaceList interfaces;
            ssdp::UpdateNetworkInterfaces(interfaces);
            for (const ssdp::NetworkInterface& i : interfaces) {
                try {
                    listener_.SendFrom(request, i.Address(), url.port);
                } catch (const std::runtime_error& e) {
                    result.errors += e.what();
                }
            }
        }
    } catch (const std::exception& e) {
        result.errors += e.what();
        sent = false;
    }
    bool ended = false;
    std::unique_lock lock(mutex_);
    while (sent && !ended) {
        platform::WaitUntil(waiter->changed, lock, settings.stop, deadline,
                            [&] { return !waiter->heard.empty() || !open_failure_.empty(); });
        // Every answer handed on is handled, also one that came with the end.
        while (!waiter->heard.empty() && !ended) {
            const ssdp::Message message = waiter->heard.front();
            waiter->heard.pop_front();
            lock.unlock();
            ended = heard(message);
            lock.lock();
        }
        if (ended || !open_failure_.empty() || settings.stop.stop_requested() || Clock::now() >= deadline) break;
    }
    const std::string failure = ended ? std::string() : open_failure_;
    waiters_.erase(waiter);
    lock.unlock();
    if (!sent) return result;
    if (!failure.empty()) {
        // The listener failed: nothing more is heard.
        result.errors += failure;
        result.result = 0;
        return result;
    }
    result.result = !ended && settings.arguments.IsSettingCommand() ? -1 : 1;
    return result;
}

ssdp::ExchangeResult AskShared(AdapterExchanges* shared, const ssdp::ExchangeSettings& settings,
                               const AdapterExchanges::Heard& heard) {
    if (shared != nullptr && shared->LocalAddress() == settings.local_address) return shared->Ask(settings, heard);
    AdapterExchanges own(settings.local_address);
    return own.Ask(settings, heard);
}

ssdp::ExchangeResult RunSharedExchange(AdapterExchanges* shared, const ssdp::ExchangeSettings& settings,
                                       ssdp::DeviceTable& table, const ssdp::ServiceFinder::Callback& callback) {
    return AskShared(shared, settings,
                     [&](const ssdp::Message& message) { return Handle(settings, message, table, callback); });
}

}  // namespace cli
