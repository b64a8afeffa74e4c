#pragma once

// Whether the helper may trust a file of the administrator's: only root can
// have written it or can change it. The helper runs as its caller, so a file
// or folder another user may write is that user's word, not root's.

#include <string>
#include <sys/stat.h>

namespace nethelper {

// Why the open file `fd` (whose status is `st`) is not to be trusted, empty
// when it is: it must be a regular file owned by root that neither its mode
// (others, or its group, whatever group that is: root's group holds others
// than root too) nor an extended ACL (a named user other than root, a named
// group, or the owning group, with write in effect) lets anyone but root
// write.
std::string WhyFileUntrusted(int fd, const struct stat& st);

// The same for each folder above the absolute `path`, from "/" down: owned
// by root, writable by root alone (mode and ACL), no symbolic link. Empty
// when every one is.
std::string WhyFoldersUntrusted(const std::string& path);

// Who, besides root, an extended ACL (the bytes of the system.posix_acl_access
// attribute) lets write: empty for nobody, else a short reason. Any group
// with write in effect is a reason. A malformed attribute is a reason too.
std::string AclWriters(const std::string& attribute);

}  // namespace nethelper
