/*
 * Judges a source by its status before any byte is read. openSourceFile hands back an open,
 * blocking descriptor for anything but a directory; measureRegularFile opens nothing and goes by
 * stat alone. Failures carry the system's code or one from the category here.
 */
#include "conversion/os/source_file.h"

#include "conversion/base/translation.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace octavel {

namespace {

class SourceErrorCategory final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "octavel source"; }
    [[nodiscard]] std::string message(int error) const override
    {
        switch (static_cast<SourceError>(error)) {
        case SourceError::NotRegular:
            return translated("Not a regular file");
        }
        return translated("Unknown error");
    }
};

} // namespace

Opened<FileDescriptor> openSourceFile(const std::string& name)
{
    FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                      FileDescriptor::Ownership::Owned);
    if (!fd.isOpen()) {
        return {{}, lastSystemError()};
    }
    // Left non-blocking, a read from a FIFO without a writer would return 0, like an end of file.
    if (const std::error_code error = makeBlocking(fd.get())) {
        return {{}, error};
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return {{}, lastSystemError()};
    }
    // A directory opens for reading without an error, so only its status can refuse it.
    if (S_ISDIR(status.st_mode)) {
        return {{}, std::make_error_code(std::errc::is_a_directory)};
    }
    return {std::move(fd), {}};
}

Opened<MeasuredFile> measureRegularFile(const std::string& name)
{
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        return {{}, lastSystemError()};
    }
    if (!S_ISREG(status.st_mode)) {
        return {{}, make_error_code(SourceError::NotRegular)};
    }
    return {MeasuredFile{static_cast<std::uint64_t>(status.st_size),
                         {status.st_dev, status.st_ino, false}},
            {}};
}

std::error_code make_error_code(SourceError error)
{
    // An error_code points to its category and compares it by address, so there is one, static.
    static const SourceErrorCategory category;
    return {static_cast<int>(error), category};
}

} // namespace octavel
