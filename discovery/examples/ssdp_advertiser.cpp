// Announces a demonstration service on the discovery group and answers
// searches, for ever. Usage: ssdp_advertiser [local IPv4 address]
#include <chrono>
#include <exception>
#include <iostream>

#include "discovery/examples/example_address.h"
#include "discovery/ssdp_service.h"

int main(int argc, char** argv) {
  try {
    ssdp::Ipv4 local = 0;
    if (!ssdp_examples::ChooseLocalAddress(argc, argv, local)) return 2;
    ssdp::ServiceDescription description("http://127.0.0.1:80/description.xml",
                                         "uuid:00000000-0000-0000-0000-000000000001::urn:demo",
                                         "urn:schemas-demo-com:service:Demo:1", "DemoProduct", "1.0", "demo-sm-id",
                                         "DEMO_DEVICE");
    ssdp::Service service("http://239.255.255.250:1901", 1800, description, local);
    service.SendAliveNotification();
    for (;;) {
      service.AnswerSearches(5000);
      service.SendAliveNotification();
      std::string errors = service.TakeErrors();
      if (!errors.empty()) std::cout << errors << std::endl;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}
