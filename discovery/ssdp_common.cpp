#include "discovery/ssdp_common.h"

#include <stdexcept>

#include "discovery/url.h"

namespace ssdp {

GroupUrl ParseGroupUrl(const std::string& url_text) {
    urlkit::Url url(url_text);
    GroupUrl g;
    g.port_text = url.GetPort();
    if (g.port_text.empty()) throw std::invalid_argument("invalid stoi argument");
    int port = 0;
    try {
        port = std::stoi(g.port_text);
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    }
    g.port = static_cast<std::uint16_t>(port);
    std::string failure = "The given url " + url_text + " does not contain a IPv4 multicast address for host";
    if (url.GetIpVersion() != 4) throw std::runtime_error(failure);
    g.host = url.GetHost();
    std::optional<Ipv4> group = platform::ParseIpv4(g.host);
    if (!group) throw std::runtime_error(failure);
    g.group = *group;
    return g;
}

std::string TakeErrorTexts(ErrorMap& errors) {
    std::string all;
    for (const auto& [key, text] : errors) all += text;
    errors.clear();
    return all;
}

std::string WaitFailureText(const std::string& url, int error) {
    return "select on " + url + " failed, errno = " + SocketErrorText(error);
}

std::string ListenerFailureText(Ipv4 local_address, std::uint16_t port, int error) {
    return "open listener on " + platform::FormatIpv4(local_address) + ":" + std::to_string(port) +
           " failed, errno = " + SocketErrorText(error);
}

GroupEndpoint::GroupEndpoint(const std::string& url_text_in, Ipv4 local)
    : url(ParseGroupUrl(url_text_in)), url_text(url_text_in), local_address(local) {
    UpdateNetworkInterfaces(interfaces);
}

int GroupEndpoint::OpenListener() {
    listener_result = receive_buffer > 0 ? listener.OpenListener(url.group, url.port, local_address, receive_buffer)
                                         : listener.OpenListener(url.group, url.port, local_address);
    if (listener_result == 0) {
        listener_failure.clear();
    } else {
        listener_failure = ListenerFailureText(local_address, url.port, listener.LastError());
        errors[url_text] = listener_failure;
    }
    return listener_result;
}

void GroupEndpoint::RefreshInterfaces() {
    if (UpdateNetworkInterfaces(interfaces)) {
        listener.Close();
        OpenListener();
    }
}

bool GroupEndpoint::SendFromEveryInterface(const std::string& text) {
    bool ok = true;
    local_send_error = 0;
    for (const NetworkInterface& i : interfaces) {
        try {
            listener.SendFrom(text, i.Address(), url.port);
        } catch (const SendFailure& e) {
            errors[i.AddressText()] = e.what();
            if (i.Address() == local_address) local_send_error = e.ErrorNumber();
            ok = false;
        } catch (const std::runtime_error& e) {
            errors[i.AddressText()] = e.what();
            ok = false;
        }
    }
    return ok;
}

}  // namespace ssdp
