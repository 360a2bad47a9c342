#include "same_file.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace octavel {

namespace {

// `onPipeFileSystem` tells an anonymous pipe, which lives on the kernel's pipefs, from a FIFO
// that has a name in a folder.
FileIdentity identityOf(const struct stat& status, bool onPipeFileSystem)
{
    const bool isStream = S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode) ||
                          (S_ISFIFO(status.st_mode) && onPipeFileSystem);
    return {status.st_dev, status.st_ino, isStream};
}

bool isPipeFileSystem(const struct statfs& fileSystem)
{
    return fileSystem.f_type == PIPEFS_MAGIC;
}

} // namespace

std::optional<FileIdentity> identityOfName(const std::string& name)
{
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        return std::nullopt;
    }
    struct statfs fileSystem {};
    const bool onPipeFileSystem = S_ISFIFO(status.st_mode) &&
                                  ::statfs(name.c_str(), &fileSystem) == 0 &&
                                  isPipeFileSystem(fileSystem);
    return identityOf(status, onPipeFileSystem);
}

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    struct statfs fileSystem {};
    const bool onPipeFileSystem = S_ISFIFO(status.st_mode) && ::fstatfs(fd, &fileSystem) == 0 &&
                                  isPipeFileSystem(fileSystem);
    return identityOf(status, onPipeFileSystem);
}

bool wouldOverwriteSource(const std::optional<FileIdentity>& source,
                          const std::optional<FileIdentity>& target)
{
    return source && target && *source == *target && !source->isStream;
}

} // namespace octavel
