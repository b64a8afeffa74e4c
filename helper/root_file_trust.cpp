#include "helper/root_file_trust.h"

#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace nethelper {

namespace {

constexpr const char* kAclAttribute = "system.posix_acl_access";
// The attribute's form (the kernel's posix_acl_xattr): a 32-bit version,
// then entries of a 16-bit tag, 16-bit permissions and a 32-bit id, all
// little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kUser = 0x02;
constexpr std::uint16_t kGroupObject = 0x04;
constexpr std::uint16_t kGroup = 0x08;
constexpr std::uint16_t kMask = 0x10;
constexpr std::uint16_t kWrite = 0x02;
constexpr std::size_t kEntrySize = 8;

std::uint32_t Little(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// The attribute's bytes, empty when there is none; false when it cannot be
// read for another reason.
template <class Get>
bool ReadAttribute(Get get, std::string& bytes) {
    std::array<char, 4096> buffer{};
    const ssize_t n = get(buffer.data(), buffer.size());
    if (n < 0) {
        bytes.clear();
        return errno == ENODATA || errno == ENOTSUP;
    }
    bytes.assign(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

// `acl`: the file's extended ACL, whose mask its mode's group bits show
// then; the owning group's own entry is judged with the ACL.
std::string WhyModeUntrusted(const struct stat& st, const std::string& acl) {
    if (st.st_uid != 0) return "not owned by root";
    // Group write is refused whatever the group: root's group has members
    // and processes that are not root.
    const mode_t writers = acl.empty() ? (S_IWOTH | S_IWGRP) : S_IWOTH;
    if ((st.st_mode & writers) != 0) return "writable by others than root";
    return {};
}

// Why one folder is not to be trusted, empty when it is.
std::string WhyFolderUntrusted(const std::string& folder) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return "cannot be read";
    if (!S_ISDIR(st.st_mode)) return "not a folder";
    std::string acl;
    if (!ReadAttribute(
            [&folder](char* data, std::size_t size) { return lgetxattr(folder.c_str(), kAclAttribute, data, size); },
            acl))
        return st.st_uid != 0 ? "not owned by root" : "its ACL cannot be read";
    if (std::string why = WhyModeUntrusted(st, acl); !why.empty()) return why;
    return AclWriters(acl);
}

}  // namespace

std::string AclWriters(const std::string& attribute) {
    if (attribute.empty()) return {};
    if (attribute.size() < 4 || (attribute.size() - 4) % kEntrySize != 0 || Little(attribute, 0, 4) != kAclVersion)
        return "an ACL that cannot be read";
    std::uint16_t mask = 0x07;
    for (std::size_t at = 4; at < attribute.size(); at += kEntrySize) {
        if (Little(attribute, at, 2) == kMask) mask = static_cast<std::uint16_t>(Little(attribute, at + 2, 2));
    }
    for (std::size_t at = 4; at < attribute.size(); at += kEntrySize) {
        const auto tag = static_cast<std::uint16_t>(Little(attribute, at, 2));
        const auto permissions = static_cast<std::uint16_t>(Little(attribute, at + 2, 2));
        const std::uint32_t id = Little(attribute, at + 4, 4);
        if ((permissions & mask & kWrite) == 0) continue;
        if ((tag == kUser && id != 0) || tag == kGroup || tag == kGroupObject)
            return "an ACL lets others than root write";
    }
    return {};
}

std::string WhyFileUntrusted(int fd, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    std::string acl;
    if (!ReadAttribute([fd](char* data, std::size_t size) { return fgetxattr(fd, kAclAttribute, data, size); }, acl))
        return st.st_uid != 0 ? "not owned by root" : "its ACL cannot be read";
    if (std::string why = WhyModeUntrusted(st, acl); !why.empty()) return why;
    return AclWriters(acl);
}

std::string WhyFoldersUntrusted(const std::string& path) {
    if (path.empty() || path.front() != '/') return "not an absolute path";
    std::size_t end = 0;
    while ((end = path.find('/', end)) != std::string::npos) {
        const std::string folder = end == 0 ? std::string("/") : path.substr(0, end);
        ++end;
        const std::string why = WhyFolderUntrusted(folder);
        if (why.empty()) continue;
        std::string message = "folder ";
        message.append(folder).append(": ").append(why);
        return message;
    }
    return {};
}

}  // namespace nethelper
