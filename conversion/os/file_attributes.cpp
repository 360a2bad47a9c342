#include "conversion/os/file_attributes.h"

#include "conversion/os/file_descriptor.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace octavel {

namespace {

constexpr const char* kAccessListName = "system.posix_acl_access";

// The access list as the system stores it: a version, then entries of a tag, permissions and
// an id. Only the owning group's entry matters here.
constexpr std::uint32_t kAccessListVersion = 2;
constexpr std::uint16_t kGroupObjectTag = 0x04;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;

std::vector<char> accessListOf(const std::string& path)
{
    std::vector<char> list(4096);
    const ssize_t size = ::lgetxattr(path.c_str(), kAccessListName, list.data(), list.size());
    list.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return list;
}

// With an access list, a file's group bits are the list's mask, which can grant more than the
// owning group had: the group's own entry says what it may do.
mode_t groupBitsOf(const std::vector<char>& list, mode_t bits)
{
    std::uint32_t version = 0;
    if (list.size() < kHeaderSize) {
        return bits;
    }
    std::memcpy(&version, list.data(), sizeof version);
    if (version != kAccessListVersion) {
        return bits;
    }
    for (std::size_t at = kHeaderSize; at + kEntrySize <= list.size(); at += kEntrySize) {
        std::uint16_t tag = 0;
        std::uint16_t permissions = 0;
        std::memcpy(&tag, list.data() + at, sizeof tag);
        std::memcpy(&permissions, list.data() + at + 2, sizeof permissions);
        if (tag == kGroupObjectTag) {
            return static_cast<mode_t>((bits & ~mode_t{070}) | ((permissions & 07U) << 3));
        }
    }
    return bits;
}

bool fileSystemHasNoModes(int error)
{
    return error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

mode_t carriedPermissions(const struct stat& existing)
{
    return existing.st_mode & 0777;
}

std::error_code takeOverAttributes(int fd, const struct stat& existing,
                                   const std::string& existingPath)
{
    // Where the process may not give the file away, it keeps at least the group if it can, and
    // otherwise its own. The owner goes first: a change of owner may clear bits.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        }
    }
    const std::vector<char> accessList = accessListOf(existingPath);
    const mode_t bits = groupBitsOf(accessList, carriedPermissions(existing));
    // A file system without modes (FAT) gives every file the same: nothing to take over.
    if (::fchmod(fd, bits) != 0 && !fileSystemHasNoModes(errno)) {
        return lastSystemError();
    }
    // The whole list, where the file system keeps one; where it does not, the bits above are
    // the narrower choice.
    if (!accessList.empty()) {
        ::fsetxattr(fd, kAccessListName, accessList.data(), accessList.size(), 0);
    }
    return {};
}

} // namespace octavel
