// URL texts: parsing, the setters with pieces of the input, and rebuilding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "discovery/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    urlkit::Url url(text);
    try {
        url.GetHost();
        url.GetIpVersion();
        url.GetPort();
    } catch (const urlkit::Url::parse_error&) {
        return 0;
    }
    std::ostringstream out;
    try {
        url.Print(out);
    } catch (const urlkit::Url::build_error&) {}
    // Feed halves of the input to the setters.
    const std::string half = text.substr(0, size / 2);
    auto attempt = [&](auto&& set) {
        try {
            set();
        } catch (const urlkit::Url::parse_error&) {}
    };
    attempt([&] { url.SetScheme(half); });
    attempt([&] { url.SetUserInfo(half); });
    attempt([&] { url.SetHost(half, static_cast<urlkit::Url::IpVersion>(size % 8)); });
    attempt([&] { url.SetPort(half); });
    attempt([&] { url.SetPath(half); });
    attempt([&] { url.SetFragment(half); });
    try {
        url.Build();
        urlkit::Url again(url.GetUrl());
        again.GetHost();
    } catch (const std::exception&) {}
    urlkit::Url copy;
    copy = url;
    return 0;
}
