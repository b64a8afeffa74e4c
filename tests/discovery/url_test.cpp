#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "discovery/url.h"

namespace {

using urlkit::Url;

std::string Printed(Url& u) {
    std::ostringstream out;
    u.Print(out);
    return out.str();
}

template <typename E>
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(Url, DiscoveryConfiguration) {
    Url u("http://239.255.255.250:1901");
    EXPECT_FALSE(u.IsParsed());
    EXPECT_EQ(u.GetHost(), "239.255.255.250");
    EXPECT_EQ(u.GetIpVersion(), 4);
    EXPECT_EQ(u.GetPort(), "1901");
    EXPECT_EQ(u.GetScheme(), "http");
    EXPECT_EQ(u.GetPath(), "");
    EXPECT_TRUE(u.GetQuery().empty());
    EXPECT_EQ(u.GetFragment(), "");
    EXPECT_EQ(Printed(u),
              "Url:{url(http://239.255.255.250:1901) scheme(http) host(239.255.255.250) IPv(4) port(1901)}");
}

TEST(Url, ParsedComponents) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* user_info;
        const char* host;
        int ip_version;
        const char* port;
        const char* path;
        const char* fragment;
    };
    const Case cases[] = {
        {"HTTP://Example.COM/a/b", "http", "", "example.com", 0, "", "/a/b", ""},
        {"http://999.1.1.1/", "http", "", "999.1.1.1", 4, "", "/", ""},
        {"http://u:p@h:80/x#f", "http", "u:p", "h", 0, "80", "/x", "f"},
        {"http://[::1]:8080/", "http", "", "::1", 6, "8080", "/", ""},
        {"http://[0:0:0:0:0:0:0:0]/", "http", "", "::", 6, "", "/", ""},
        {"http://[2001:DB8:0:0:1:0:0:1]/", "http", "", "2001:db8::1:0:0:1", 6, "", "/", ""},
        {"http://[2001:db8:0:1:1:1:1:1]/", "http", "", "2001:db8:0:1:1:1:1:1", 6, "", "/", ""},
        {"http://[::ffff:192.0.2.1]/", "http", "", "::ffff:192.0.2.1", 6, "", "/", ""},
        {"http://[1:0:0:2:0:0:0:3]/", "http", "", "1:0:0:2::3", 6, "", "/", ""},
        {"http://[1:0:0:2:3:0:0:4]/", "http", "", "1::2:3:0:0:4", 6, "", "/", ""},
        {"http://[v7.abc:def]/", "http", "", "abc:def", 7, "", "/", ""},
        {"http://h/a/./b/../c", "http", "", "h", 0, "", "/a/c", ""},
        {"http://h/a/b/.", "http", "", "h", 0, "", "/a/b/", ""},
        {"http://h//a//b/", "http", "", "h", 0, "", "/a/b/", ""},
        {"http://h/a%2Fb", "http", "", "h", 0, "", "/a/b", ""},
        {"http://h/a+b", "http", "", "h", 0, "", "/a+b", ""},
        {"http://h/%7e", "http", "", "h", 0, "", "/~", ""},
        {"http://", "http", "", "", 0, "", "", ""},
        {"mailto:someone@example.com", "mailto", "", "", -1, "", "someone@example.com", ""},
        {"a/b/../c", "", "", "", -1, "", "a/c", ""},
        {"http://h:0", "http", "", "h", 0, "0", "", ""},
        {"http://h:65535", "http", "", "h", 0, "65535", "", ""},
    };
    for (const Case& c : cases) {
        Url u(c.url);
        EXPECT_EQ(u.GetScheme(), c.scheme) << c.url;
        EXPECT_EQ(u.GetUserInfo(), c.user_info) << c.url;
        EXPECT_EQ(u.GetHost(), c.host) << c.url;
        EXPECT_EQ(u.GetIpVersion(), c.ip_version) << c.url;
        EXPECT_EQ(u.GetPort(), c.port) << c.url;
        EXPECT_EQ(u.GetPath(), c.path) << c.url;
        EXPECT_EQ(u.GetFragment(), c.fragment) << c.url;
    }
}

TEST(Url, Query) {
    Url a("http://h/?a=1&b");
    ASSERT_EQ(a.GetQuery().size(), 2u);
    EXPECT_EQ(a.GetQuery()[0], (Url::QueryEntry{"a", "1"}));
    EXPECT_EQ(a.GetQuery()[1], (Url::QueryEntry{"b", ""}));

    Url b("http://h/?a=1&");
    ASSERT_EQ(b.GetQuery().size(), 2u);
    EXPECT_EQ(b.GetQuery()[1], (Url::QueryEntry{"", ""}));
    EXPECT_EQ(ErrorOf<Url::build_error>([&] { b.Build(); }), "A query entry has no key");

    Url c("http://h/?a+b=c+d;e=f%26g=h#frag");
    ASSERT_EQ(c.GetQuery().size(), 2u);
    EXPECT_EQ(c.GetQuery()[0], (Url::QueryEntry{"a b", "c d"}));
    EXPECT_EQ(c.GetQuery()[1], (Url::QueryEntry{"e", "f&g=h"}));
    EXPECT_EQ(c.GetFragment(), "frag");

    Url d("http://h/?=x");
    EXPECT_EQ(ErrorOf<Url::build_error>([&] { d.Build(); }), "First query entry has no key");
}

TEST(Url, ParseErrors) {
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"1http://h", "Scheme in '1http://h' is invalid"},
        {":x", "Scheme in ':x' is invalid"},
        {"http://a b@h/", "User info in 'http://a b@h/' is invalid"},
        {"http://[::1/", "Missing ] in 'http://[::1/'"},
        {"http://[1:2:3]/", "Host address in 'http://[1:2:3]/' is invalid"},
        {"http://[v12.x]/", "Host address in 'http://[v12.x]/' is invalid"},
        {"http://[zz]/", "Host address in 'http://[zz]/' is invalid"},
        {"http://h^/", "Host address in 'http://h^/' is invalid"},
        {"http://h:01/", "Port '01' in 'http://h:01/' is invalid"},
        {"http://h:65536/", "Port '65536' in 'http://h:65536/' is invalid"},
        {"http://h:/", "Port '' in 'http://h:/' is invalid"},
        {"http://h/a b", "Path '/a b' in 'http://h/a b' is invalid"},
        {"http://h/#a b", "Fragment 'a b' in 'http://h/#a b' is invalid"},
        {"http://h/?a b=1", "Query key 'a b' in 'http://h/?a b=1' is invalid"},
        {"http://h/?a=1 2", "Query value '1 2' in 'http://h/?a=1 2' is invalid"},
        {"http://h/%4", "Invalid percent encoding"},
        {"http://h/%G1", "Invalid percent encoding"},
    };
    for (const Case& c : cases) {
        Url u(c.url);
        EXPECT_EQ(ErrorOf<Url::parse_error>([&] { u.GetHost(); }), c.error) << c.url;
        EXPECT_FALSE(u.IsParsed());
    }
    Url big(std::string(8001, 'a'));
    EXPECT_EQ(ErrorOf<Url::parse_error>([&] { big.GetPort(); }), "URI is longer than 8000 characters");
    // parse_error is an invalid_argument, build_error a runtime_error.
    EXPECT_THROW(Url("http://h:x").GetPort(), std::invalid_argument);
    EXPECT_THROW(Url("a:b").SetUserInfo("u").Build(), std::runtime_error);
}

TEST(Url, EmptyTextClears) {
    Url u("");
    EXPECT_EQ(u.GetIpVersion(), -1);
    EXPECT_TRUE(u.IsParsed());
    EXPECT_TRUE(u.IsBuilt());
    EXPECT_EQ(Printed(u), "Url:{url()}");
}

TEST(Url, BuildRoundTrip) {
    struct Case {
        const char* url;
        const char* built;
    };
    const Case cases[] = {
        {"HTTP://Example.COM:80/a/./b", "http://example.com/a/b"},
        {"https://h:443/", "https://h/"},
        {"https://h:80/", "https://h:80/"},
        {"http://u:x@h/p%20q?k%3Dy=v%3Dw&s+t=1#f%20g", "http://u:x@h/p%20q?k%3Dy=v=w&s+t=1#f%20g"},
        {"http://[2001:db8::0:1]/", "http://[2001:db8::1]/"},
        {"http://[v1f.x]/", "<error>"},
        {"http://[vA.x:y]/", "http://[va.x:y]/"},
        {"a/b?x", "a/b?x"},
    };
    for (const Case& c : cases) {
        Url u(c.url);
        try {
            EXPECT_EQ(u.GetUrl(), c.built) << c.url;
        } catch (const Url::parse_error&) {
            EXPECT_STREQ(c.built, "<error>") << c.url;
        }
    }
}

TEST(Url, BuildErrors) {
    Url a("");
    a.SetUserInfo("u");
    EXPECT_EQ(ErrorOf<Url::build_error>([&] { a.Build(); }), "User info defined, but host is empty");
    Url b("");
    b.SetPort("81");
    EXPECT_EQ(ErrorOf<Url::build_error>([&] { b.Build(); }), "Port defined, but host is empty");
    Url c("");
    c.SetPath("a:b/c");
    EXPECT_EQ(ErrorOf<Url::build_error>([&] { c.Build(); }),
              "The first segment of the relative path can't contain ':'");
    Url d("http://h");
    d.SetPath("rel");
    EXPECT_EQ(ErrorOf<Url::build_error>([&] { d.Build(); }), "Path must start with '/' when host is not empty");
}

TEST(Url, Setters) {
    Url u("http://h:8080/p");
    u.SetScheme("HTTPS").SetHost("Example.ORG", 0).SetPort("443").SetPath("/a/../b").SetFragment("x y");
    EXPECT_FALSE(u.IsBuilt());
    EXPECT_EQ(u.GetPort(), "");
    EXPECT_EQ(u.GetUrl(), "https://example.org/b#x%20y");
    EXPECT_TRUE(u.IsBuilt());

    // A port 80 that becomes the default when the scheme changes to http.
    Url v("ftp://h:80/");
    v.SetScheme("http");
    EXPECT_EQ(v.GetPort(), "");

    Url w("http://h/");
    w.SetHost("10.1.2.3", 6);
    EXPECT_EQ(w.GetIpVersion(), 4);
    w.SetHost("2001:DB8:0:0:0:0:0:1", 0);
    EXPECT_EQ(w.GetHost(), "2001:db8::1");
    EXPECT_EQ(w.GetIpVersion(), 6);
    w.SetHost("ab:cd", 9);
    EXPECT_EQ(w.GetIpVersion(), 9);
    EXPECT_EQ(w.GetUrl(), "http://[v9.ab:cd]/");
    w.SetHost("", 4);
    EXPECT_EQ(w.GetIpVersion(), -1);
}

TEST(Url, SetterRefusalsKeepTheUrl) {
    struct Case {
        std::function<void(Url&)> set;
        std::string error;
    };
    const Case cases[] = {
        {[](Url& u) { u.SetScheme("1x"); }, "Invalid scheme '1x'"},
        {[](Url& u) { u.SetUserInfo(std::string(257, 'u')); },
         "User info is longer than 256 characters '" + std::string(257, 'u') + "'"},
        {[](Url& u) { u.SetHost(std::string(254, 'h'), 0); },
         "Host is longer than 253 characters '" + std::string(254, 'h') + "'"},
        {[](Url& u) { u.SetHost("999.1.1.1", 4); }, "Invalid IPv4 address '999.1.1.1'"},
        {[](Url& u) { u.SetHost("01.2.3.4", 4); }, "Invalid IPv4 address '01.2.3.4'"},
        {[](Url& u) { u.SetHost("cafe.be", 0); }, "Invalid IPv6 address 'cafe.be'"},
        {[](Url& u) { u.SetHost("1:2:3:4:5:6:7:8:9", 6); }, "Invalid IPv6 address '1:2:3:4:5:6:7:8:9'"},
        {[](Url& u) { u.SetHost("a b", 0); }, "Invalid host 'a b'"},
        {[](Url& u) { u.SetHost("xyz", 7); }, "Invalid IPvFuture address 'xyz'"},
        {[](Url& u) { u.SetPort("070"); }, "Invalid port '070'"},
        {[](Url& u) { u.SetPort(""); }, "Invalid port ''"},
        {[](Url& u) { u.SetPath(std::string(8001, 'p')); },
         "Path is longer than 8000 characters '" + std::string(8001, 'p') + "'"},
        {[](Url& u) { u.SetFragment(std::string(257, 'f')); },
         "Fragment is longer than 256 characters '" + std::string(257, 'f') + "'"},
    };
    for (const Case& c : cases) {
        Url u("http://h:81/p");
        EXPECT_EQ(ErrorOf<Url::parse_error>([&] { c.set(u); }), c.error);
        EXPECT_EQ(u.GetUrl(), "http://h:81/p");
    }
}

TEST(Url, StrictAddressTests) {
    using namespace urlkit::detail;
    for (const char* ok : {"::", "::1", "1::", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:1.2.3.4", "::ffff:1.2.3.4",
                           "1:2:3:4:5::1.2.3.4", "fe80::1:2"}) {
        EXPECT_TRUE(IsStrictIpv6(ok)) << ok;
    }
    for (const char* bad : {":", "1:2", ":::", "1::2::3", "1:2:3:4:5:6:7:8:9", "12345::", "1:2:3:4:5:6::1.2.3.4",
                            "::1.2.3", "1.2.3.4::", "::01.2.3.4", "1:2:3:4:5:6:7::8"}) {
        EXPECT_FALSE(IsStrictIpv6(bad)) << bad;
    }
    EXPECT_TRUE(IsStrictIpv4("0.0.0.0"));
    EXPECT_FALSE(IsStrictIpv4("1.2.3"));
    EXPECT_FALSE(IsStrictIpv4("256.1.1.1"));
    EXPECT_EQ(NormalizeIpv6("0:0:0:0:0:0:0:1"), "::1");
    EXPECT_EQ(NormalizeIpv6("1:0:0:0:0:0:0:0"), "1::");
    EXPECT_EQ(NormalizeIpv6("0:0:0:0:0:0:1.2.3.4"), "::1.2.3.4");
    EXPECT_EQ(NormalizeIpv6("1:0:0:0:0:0:1.2.3.4"), "1::1.2.3.4");
    EXPECT_EQ(NormalizeIpv6("1:0:2:3:4:5:6:7"), "1:0:2:3:4:5:6:7");
    EXPECT_EQ(ErrorOf<Url::parse_error>([] { NormalizeIpv6("x"); }), "IPv6 [x] is invalid");
}

TEST(Url, PrintDescribesEveryComponent) {
    Url u("http://u@h:81/p?a=1&b=2#f");
    EXPECT_EQ(Printed(u),
              "Url:{url(http://u@h:81/p?a=1&b=2#f) scheme(http) user_info(u) host(h) IPv(0) port(81) path(/p) "
              "query(<key(a) val(1)> <key(b) val(2)>)fragment(f) }");
}

TEST(Url, Assignment) {
    Url parsed("http://h:81/p");
    parsed.GetHost();
    parsed.SetPath("/q");  // components changed, text stale

    Url target("http://other/");
    target = parsed;
    EXPECT_TRUE(target.IsParsed());
    EXPECT_FALSE(target.IsBuilt());
    EXPECT_EQ(target.GetUrl(), "http://h:81/q");

    Url unparsed("http://x:1/");
    Url t2("http://y/");
    t2 = unparsed;
    EXPECT_FALSE(t2.IsParsed());
    EXPECT_EQ(t2.GetHost(), "x");

    Url moved("http://z:2/");
    moved.GetHost();
    Url t3;
    t3 = std::move(moved);
    EXPECT_EQ(t3.GetPort(), "2");
}

}  // namespace
