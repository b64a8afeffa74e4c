#pragma once

// Ways to break the network between a link in the host namespace and a fake
// device across a veth pair (device 192.0.2.2 on dev0, host on rig0), for
// the tests that check how long an attempt takes whatever the network does.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_gtest.h"

namespace network_breakers {

using Breaker = std::function<void(const netns_fixture::VethPair&, fakes::FakeModbusDevice&)>;

inline void Ip(const platform::NetNamespace& ns, std::vector<std::string> args) {
    args.insert(args.begin(), "ip");
    ASSERT_EQ(ns.RunProgram(args), 0);
}

inline std::vector<std::pair<const char*, Breaker>> All() {
    return {
        {"device link down",
         [](const auto& net, auto&) {
             Ip(net.Devices(), {"link", "set", "dev0", "down"});
         }},
        {"route removed",
         [](const auto& net, auto&) {
             Ip(net.Host(), {"route", "del", "192.0.2.0/24", "dev", "rig0"});
         }},
        // Frames go to a station that is not there: every SYN is lost.
        {"host drops SYNs",
         [](const auto& net, auto&) {
             Ip(net.Host(),
                {"neigh", "replace", "192.0.2.2", "lladdr", "02:00:00:00:00:99", "dev", "rig0", "nud", "permanent"});
         }},
        {"host unreachable",
         [](const auto& net, auto&) {
             Ip(net.Devices(), {"address", "del", "192.0.2.2/24", "dev", "dev0"});
         }},
        // The host's own side of the link goes down: its route goes with it.
        {"host link down",
         [](const auto& net, auto&) {
             Ip(net.Host(), {"link", "set", "rig0", "down"});
         }},
        {"reset",
         [](const auto&, fakes::FakeModbusDevice& device) {
             device.RefuseConnections();
             device.DropConnections();
         }},
    };
}

}  // namespace network_breakers
