// The two console programs, run in a namespace of their own where the
// listener cannot be opened: a failed wait must not turn their loops into
// tight ones.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/fakes/netns/netns_gtest.h"
#include "rigset_test_paths.h"

namespace {

const std::string kExamples = std::string(RIGSET_BINARY_DIR) + "/discovery/examples/";
// On no interface of the namespace: the listener cannot join there.
const char* const kMissingAddress = "192.0.2.99";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The advertiser announces every 5 seconds, also when it cannot listen.
TEST(DiscoveryExamples, AdvertiserWithoutListenerDoesNotSpin) {
    RIGSET_NETNS_OR_SKIP(ns, netns_fixture::CreateNamespace);
    const std::string out = testing::TempDir() + "advertiser_out.txt";
    const std::string script = "timeout -s KILL 1.5 " + kExamples + "ssdp_advertiser " + kMissingAddress + " > " + out;
    EXPECT_EQ(ns->RunProgram({"sh", "-c", script}), 128 + 9);
    // Each pass of its loop prints the failed wait of that pass.
    EXPECT_LE(Count(ReadFile(out), "select on "), 1u);
}

// The finder example collects for a second per pass, also when it cannot
// listen: it sleeps through the second instead of burning it.
TEST(DiscoveryExamples, FinderExampleWithoutListenerDoesNotSpin) {
    RIGSET_NETNS_OR_SKIP(ns, netns_fixture::CreateNamespace);
    const std::string out = testing::TempDir() + "finder_example_cpu.txt";
    const std::string script = "TIMEFORMAT='%3U %3S'; { time ( (sleep 1.5; echo q) | " + kExamples +
                               "ssdp_finder_example " + kMissingAddress + " > /dev/null ) ; } 2> " + out;
    EXPECT_EQ(ns->RunProgram({"bash", "-c", script}), 0);
    std::istringstream times(ReadFile(out));
    double user = 99, system = 99;
    times >> user >> system;
    EXPECT_LT(user + system, 0.6) << ReadFile(out);
}

}  // namespace
