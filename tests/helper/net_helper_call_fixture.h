#pragma once

// The network helper's call as one step: a copy with the rights permitted
// only, run as a member of a group of the test's own, and a second adapter
// a0 (10.70.0.1/24, its peer a1) beside rig0.

#include <sys/file.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "tests/helper/net_helper_fixture.h"

namespace net_helper_test {

class NetHelperCallTest : public net_helper_test::NetHelperTest {
protected:
    void SetUp() override {
        NetHelperTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (geteuid() != 0) GTEST_SKIP() << "needs root to give the copy its rights";
        // A second adapter on a network of its own, up with carrier.
        std::string error;
        ASSERT_TRUE(net_->Host().AddVethPair("a0", net_->Host(), "a1", &error)) << error;
        HostCommand({"ip", "addr", "add", "10.70.0.1/24", "dev", "a0"});
        ASSERT_TRUE(net_->Host().SetLinkUp("a0", &error)) << error;
        ASSERT_TRUE(net_->Host().SetLinkUp("a1", &error)) << error;
        copy_ = std::make_unique<HelperCopy>(*sandbox_, kHelperGroup, 0750);
        ASSERT_TRUE(copy_->Ok());
        ASSERT_TRUE(copy_->SetCapabilities("cap_net_admin,cap_net_raw+p"));
    }

    // Starts the copy as a member of the group.
    pid_t StartMember(const std::vector<std::string>& arguments) {
        Launch launch;
        launch.uid = kNobody;
        launch.groups = {kHelperGroup};
        return Start(copy_->seen(), arguments, launch);
    }

    // Whether some process holds the helper's lock.
    bool LockHeld() const {
        const int fd = open(sandbox_->LockFile().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        (void)close(fd);
        return held;
    }

    std::unique_ptr<HelperCopy> copy_;
};

}  // namespace net_helper_test
