/*
 * Tells whether two names or descriptors lead to one file, by comparing device and inode numbers
 * instead of spellings. Both lookups feed identityOf(), which also marks streams, where reading
 * and writing the same object destroys nothing.
 */
#include "same_file.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace octavel {

namespace {

// An anonymous pipe lives on the kernel's pipefs; a FIFO with a name in a folder does not.
FileIdentity identityOf(const struct stat& status, const struct statfs& fileSystem)
{
    const bool isAnonymousPipe = S_ISFIFO(status.st_mode) && fileSystem.f_type == PIPEFS_MAGIC;
    // A terminal or /dev/null may thus be source and target at once. A named FIFO is not marked,
    // so using it for both counts as overwriting.
    const bool isStream = S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode) || isAnonymousPipe;
    return {status.st_dev, status.st_ino, isStream};
}

} // namespace

std::optional<FileIdentity> identityOfName(const std::string& name)
{
    struct stat status {};
    struct statfs fileSystem {};
    // stat() follows symbolic links, so a link to the source has the source's identity.
    if (::stat(name.c_str(), &status) != 0 || ::statfs(name.c_str(), &fileSystem) != 0) {
        return std::nullopt;
    }
    return identityOf(status, fileSystem);
}

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status {};
    struct statfs fileSystem {};
    if (::fstat(fd, &status) != 0 || ::fstatfs(fd, &fileSystem) != 0) {
        return std::nullopt;
    }
    return identityOf(status, fileSystem);
}

bool wouldOverwriteSource(const std::optional<FileIdentity>& source,
                          const std::optional<FileIdentity>& target)
{
    // A missing identity, as of a target yet to be created, gives false.
    return source && target && *source == *target && !source->isStream;
}

} // namespace octavel
