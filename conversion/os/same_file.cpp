#include "conversion/os/same_file.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace octavel {

namespace {

// An anonymous pipe lives on the kernel's pipefs; a FIFO with a name in a folder does not.
// Only a FIFO is asked where it lives.
template <typename StatFileSystem>
FileIdentity identityOf(const struct stat& status, StatFileSystem statFileSystem)
{
    bool isStream = S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode);
    if (S_ISFIFO(status.st_mode)) {
        struct statfs fileSystem {};
        isStream = statFileSystem(fileSystem) == 0 && fileSystem.f_type == PIPEFS_MAGIC;
    }
    return {status.st_dev, status.st_ino, isStream};
}

} // namespace

std::optional<FileIdentity> identityOfName(const std::string& name)
{
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identityOf(
        status, [&](struct statfs& fileSystem) { return ::statfs(name.c_str(), &fileSystem); });
}

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status,
                      [fd](struct statfs& fileSystem) { return ::fstatfs(fd, &fileSystem); });
}

bool wouldOverwriteSource(const std::optional<FileIdentity>& source,
                          const std::optional<FileIdentity>& target)
{
    return source && target && *source == *target && !source->isStream;
}

} // namespace octavel
