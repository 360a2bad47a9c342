#include "conversion/os/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace octavel {

Opened<FileDescriptor> openSourceFile(const std::string& name)
{
    FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                      FileDescriptor::Ownership::Owned);
    if (!fd.isOpen()) {
        return {{}, lastSystemError()};
    }
    if (const std::error_code error = makeBlocking(fd.get())) {
        return {{}, error};
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return {{}, lastSystemError()};
    }
    if (S_ISDIR(status.st_mode)) {
        return {{}, std::make_error_code(std::errc::is_a_directory)};
    }
    return {std::move(fd), {}};
}

} // namespace octavel
