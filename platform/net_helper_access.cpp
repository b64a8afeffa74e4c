#include "platform/net_helper_access.h"

#include <fcntl.h>
#include <sys/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/capabilities.h"
#include "platform/net_helper.h"

namespace platform {

NetHelperUser CurrentNetHelperUser() {
    NetHelperUser user;
    user.uid = getuid();
    user.gid = getgid();
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = getgroups(count, groups.data());
        if (got > 0) user.groups.assign(groups.begin(), groups.begin() + got);
    }
    user.rights_in_bounding_set = cap_get_bound(CAP_NET_ADMIN) == 1 && cap_get_bound(CAP_NET_RAW) == 1;
    return user;
}

bool MayRunNetHelper(const NetHelperUser& user, std::uint32_t group) {
    if (user.uid == 0) return true;
    return user.gid == group || std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
}

std::optional<std::uint32_t> OwnProgramGroup() {
    // The running file itself, whatever its path says now; no right to read
    // it and no descriptor (a caller's limit may leave none) is needed to
    // learn its owner.
    struct stat st {};
    if (stat("/proc/self/exe", &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint32_t>(st.st_gid);
}

bool CanRunNetHelper(const NetHelperUser& user, const std::filesystem::path& helper) {
    if (helper.empty() || !user.rights_in_bounding_set) return false;
    struct stat st {};
    if (stat(helper.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!MayRunNetHelper(user, st.st_gid)) return false;
    if (user.uid == 0) return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    const mode_t exec_bit = st.st_uid == user.uid ? S_IXUSR : S_IXGRP;
    if ((st.st_mode & exec_bit) == 0) return false;
    const std::optional<FileCapabilities> caps = ReadFileCapabilities(helper);
    constexpr std::uint64_t kNeed = (std::uint64_t{1} << CAP_NET_ADMIN) | (std::uint64_t{1} << CAP_NET_RAW);
    return caps && (caps->permitted & kNeed) == kNeed;
}

bool CanRunNetHelper() { return CanRunNetHelper(CurrentNetHelperUser(), NetHelperPath()); }

}  // namespace platform
