#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "discovery/service_finder.h"
#include "discovery/ssdp_constants.h"
#include "discovery/ssdp_service.h"
#include "tests/fakes/netns/netns_gtest.h"

namespace {

using Event = ssdp::ServiceFinder::ServiceUpdateEvent;

ssdp::ServiceDescription Demo() {
    return ssdp::ServiceDescription("192.0.2.2", "uuid:svc", "urn:schemas-demo-com:service:Demo:1", "Prod", "2.0",
                                    "sm7", "DEMO");
}

// A service and a finder see each other's alive, bye-bye and search response
// over the veth pair.
TEST(Service, FinderSeesNotificationsAndResponse) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    std::unique_ptr<ssdp::Service> service;
    net->Devices().Run(
        [&] { service = std::make_unique<ssdp::Service>(ssdp::kDiscoveryUrl, 1800, Demo(), net->DeviceAddress()); });
    ASSERT_TRUE(service);
    EXPECT_EQ(service->ListenerResult(), 0);
    EXPECT_TRUE(*service == Demo());
    EXPECT_EQ(service->Description().Product(), "Prod");

    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::FinderSetup setup;
    setup.local_address = net->HostAddress();
    ssdp::ServiceFinder finder(ssdp::kDiscoveryUrl, "p", "v", "urn:schemas-demo-com:service:Demo:1", "", setup);

    std::vector<Event> events;
    // The service's sends make their sockets on the calling thread: it must
    // live in the devices' namespace.
    std::thread device([&] {
        net->Devices().Run([&] {
            EXPECT_TRUE(service->SendAliveNotification());
            EXPECT_TRUE(service->AnswerSearches(600));
            EXPECT_TRUE(service->SendByeByeNotification());
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(finder.SendSearchRequest());
    EXPECT_EQ(finder.CollectAnswers([&](const Event& e) { events.push_back(e); }, 1000), 1);
    device.join();

    ASSERT_GE(events.size(), 2u);
    // The alive notification may arrive before the finder listens; the
    // response and the bye-bye always do.
    std::vector<int> kinds;
    for (const Event& e : events) kinds.push_back(e.kind);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), Event::kResponse), kinds.end());
    EXPECT_EQ(kinds.back(), Event::kByeBye);
    for (const Event& e : events) {
        EXPECT_EQ(e.description.Usn(), "uuid:svc");
        EXPECT_EQ(e.description.SearchTarget(), "urn:schemas-demo-com:service:Demo:1");
        if (e.kind == Event::kResponse) {
            EXPECT_EQ(e.description.SmId(), "sm7");
            EXPECT_EQ(e.description.DeviceType(), "DEMO");
            EXPECT_EQ(e.description.Location(), "192.0.2.2");
        }
    }
    EXPECT_EQ(service->TakeErrors(), "");
}

// A search is answered only for the service's own target or ssdp:all.
TEST(Service, AnswersOnlyItsTarget) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    std::unique_ptr<ssdp::Service> service;
    net->Devices().Run(
        [&] { service = std::make_unique<ssdp::Service>(ssdp::kDiscoveryUrl, 60, Demo(), net->DeviceAddress()); });
    platform::NetNamespace::Scope in_host(net->Host());
    for (const char* target : {"", "urn:other", "urn:schemas-demo-com:service:Demo:1"}) {
        ssdp::FinderSetup setup;
        setup.local_address = net->HostAddress();
        ssdp::ServiceFinder finder(ssdp::kDiscoveryUrl, "p", "v", target, "", setup);
        std::thread device([&] { net->Devices().Run([&] { service->AnswerSearches(400); }); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finder.SendSearchRequest();
        int responses = 0;
        finder.CollectAnswers([&](const Event& e) { responses += e.kind == Event::kResponse ? 1 : 0; }, 400);
        device.join();
        EXPECT_EQ(responses, std::string(target) == "urn:other" ? 0 : 1) << target;
    }
}

TEST(Service, TextsAndListKeySearch) {
    RIGSET_NETNS_OR_SKIP(ns, netns_fixture::CreateNamespace);
    platform::NetNamespace::Scope inside(*ns);
    ssdp::Service service(ssdp::kDiscoveryUrl, 1800, Demo(), *platform::ParseIpv4("127.0.0.1"));
    EXPECT_EQ(service.ListenerResult(), 0);
    EXPECT_EQ(service.ByeByeText(),
              "NK-NOTIFY * HTTP/1.1\r\nHOST:239.255.255.250:1901\r\nNT:urn:schemas-demo-com:service:Demo:1\r\n"
              "NTS:ssdp:byebye\r\nUSN:uuid:svc\r\n\r\n");
    EXPECT_NE(service.AliveText().find("CACHE-CONTROL:max-age=1800\r\n"), std::string::npos);
    EXPECT_NE(service.ResponseText().find("SM_ID: sm7\r\nDEV_TYPE: DEMO\r\n"), std::string::npos);
    EXPECT_THROW(ssdp::Service("http://host.example:1901", 1, Demo(), 0), std::runtime_error);

    ssdp::IntListNode c{3, nullptr}, b{2, &c}, a{1, &b};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ssdp::FindIntKey(&a, 3));
    EXPECT_FALSE(ssdp::FindIntKey(&a, 4));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "d");
}

}  // namespace
