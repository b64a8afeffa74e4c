#include "bench/cli/group_member.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

namespace bench_cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kGroup = "rigset";
constexpr const char* kUser = "rigset-bench-member";

// Runs a system tool as root; its complaint when it fails.
std::string Run(std::vector<std::string> argv) {
    std::string failure;
    if (TimeProcess({std::move(argv), {}, false}, &failure) < 0) return failure.empty() ? "failed" : failure;
    return {};
}

}  // namespace

GroupMember::GroupMember() {
    if (::geteuid() != 0) {
        failure_ = "adding a user needs root";
        return;
    }
    if (::getpwnam(kUser) != nullptr) {
        failure_ = std::string("the user ") + kUser + " is there already (left by an earlier run?); remove it first";
        return;
    }
    if (::getgrnam(kGroup) == nullptr) {
        failure_ = Run({"/usr/sbin/groupadd", "--system", kGroup});
        if (!Ok()) return;
        added_group_ = true;
    }
    const group* g = ::getgrnam(kGroup);
    if (g == nullptr) {
        failure_ = "no group rigset after groupadd";
        return;
    }
    group_ = g->gr_gid;
    // Its own group is nobody's, so that `rigset` is only a supplementary
    // group, as for a person added to it.
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        failure_ = "no user nobody";
        return;
    }
    failure_ = Run({"/usr/sbin/useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                    "/usr/sbin/nologin", "--no-user-group", "--gid", std::to_string(nobody->pw_gid), "--groups", kGroup,
                    kUser});
    if (!Ok()) return;
    added_user_ = true;
    const passwd* pw = ::getpwnam(kUser);
    if (pw == nullptr) {
        failure_ = "no user after useradd";
        return;
    }
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
}

GroupMember::~GroupMember() {
    if (added_user_) (void)Run({"/usr/sbin/userdel", kUser});
    if (added_group_) (void)Run({"/usr/sbin/groupdel", kGroup});
}

fs::path InstallWithHelper(const fs::path& folder, const fs::path& cli, const fs::path& helper, gid_t group,
                           std::string* failure) {
    auto fail = [&](const std::string& why) {
        if (failure != nullptr) *failure = why;
        return fs::path();
    };
    const fs::path bin = folder / "bin";
    const fs::path libexec = folder / "libexec" / "rigset";
    const fs::path cli_copy = bin / cli.filename();
    const fs::path helper_copy = libexec / helper.filename();
    std::error_code ec;
    fs::create_directories(bin, ec);
    if (!ec) fs::create_directories(libexec, ec);
    if (!ec) fs::copy_file(cli, cli_copy, ec);
    if (!ec) fs::copy_file(helper, helper_copy, ec);
    if (ec) return fail("copying the programs: " + ec.message());
    // Every user reaches the folders and may run rigset-cli.
    for (const fs::path& p : {folder, folder / "libexec", libexec, bin, cli_copy}) {
        if (::chmod(p.c_str(), 0755) != 0) return fail("chmod " + p.string());
    }
    if (::chown(helper_copy.c_str(), 0, group) != 0 || ::chmod(helper_copy.c_str(), 0750) != 0) {
        return fail("chown or chmod of the helper");
    }
    const std::string said = Run({"/usr/sbin/setcap", "cap_net_admin,cap_net_raw+p", helper_copy.string()});
    if (!said.empty()) return fail("setcap: " + said);
    return cli_copy;
}

}  // namespace bench_cli
