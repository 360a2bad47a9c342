#include "same_file.h"

#include <sys/stat.h>

namespace octavel {

namespace {

FileIdentity identityOf(const struct stat& status)
{
    const bool isStream =
        S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
    return {status.st_dev, status.st_ino, isStream};
}

} // namespace

std::optional<FileIdentity> identityOfName(const std::string& name)
{
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status);
}

std::optional<FileIdentity> identityOfDescriptor(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status);
}

bool wouldOverwriteSource(const std::optional<FileIdentity>& source,
                          const std::optional<FileIdentity>& target)
{
    return source && target && *source == *target && !source->isStream;
}

} // namespace octavel
