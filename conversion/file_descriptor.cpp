/*
 * Wraps the system calls on descriptors so that errno becomes an error_code and interrupted reads
 * and writes are repeated.
 */
#include "file_descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace octavel {

std::error_code lastSystemError()
{
    // Call this directly after the failed call, before another one can overwrite errno.
    return {errno, std::system_category()};
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first, or it would leak; its close error is
        // dropped.
        close();
        fd_ = std::exchange(other.fd_, -1);
        owned_ = other.owned_;
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

std::error_code FileDescriptor::close()
{
    // Marking the object closed first makes a second call, such as the destructor's, do nothing.
    const int fd = std::exchange(fd_, -1);
    if (fd < 0 || !owned_) {
        return {};
    }
    // Linux releases the descriptor even when close fails, so it is never retried.
    return ::close(fd) == 0 ? std::error_code() : lastSystemError();
}

ReadResult DescriptorSource::read(std::span<std::uint8_t> buffer)
{
    for (;;) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count >= 0) {
            return {static_cast<std::size_t>(count), {}};
        }
        if (errno != EINTR) {
            return {0, lastSystemError()};
        }
    }
}

std::error_code DescriptorSink::write(std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastSystemError();
        }
        if (count == 0) {
            // No progress counts as an error, since repeating the write could loop forever.
            return std::make_error_code(std::errc::io_error);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return {};
}

} // namespace octavel
