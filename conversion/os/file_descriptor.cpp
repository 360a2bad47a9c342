#include "conversion/os/file_descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace octavel {

std::error_code lastSystemError()
{
    return {errno, std::system_category()};
}

std::error_code makeBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        return lastSystemError();
    }
    return {};
}

namespace {

constexpr int kCancelCheckMilliseconds = 100;

// Waits until `fd` is ready for `events` or the flag is set; a regular file is always ready.
// A pipe opened before its writer came is not ready until the writer has come.
std::error_code waitReady(int fd, short events, const CancelFlag* cancel)
{
    for (;;) {
        if (const std::error_code error = cancelError(cancel)) {
            return error;
        }
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, cancel ? kCancelCheckMilliseconds : -1);
        if (ready > 0) {
            return {};
        }
        if (ready < 0 && errno != EINTR) {
            return lastSystemError();
        }
    }
}

} // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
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
    const int fd = std::exchange(fd_, -1);
    if (fd < 0 || !owned_) {
        return {};
    }
    // Linux releases the descriptor even when close fails, so it is never retried.
    return ::close(fd) == 0 ? std::error_code() : lastSystemError();
}

DescriptorSource::DescriptorSource(int fd, const CancelFlag* cancel) : fd_(fd), cancel_(cancel)
{
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        isStored_ = S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
        if (S_ISREG(status.st_mode)) {
            expectedSize_ = static_cast<std::uint64_t>(status.st_size);
        }
    }
    if (isStored_) {
        start_ = ::lseek(fd, 0, SEEK_CUR);
    }
}

ReadResult DescriptorSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() - start_)) {
        return {};
    }
    for (;;) {
        if (const std::error_code error = cancelError(cancel_)) {
            return {0, error};
        }
        const ssize_t count =
            ::pread(fd_, buffer.data(), buffer.size(), start_ + static_cast<off_t>(offset));
        if (count >= 0) {
            return {static_cast<std::size_t>(count), {}};
        }
        if (errno != EINTR) {
            return {0, lastSystemError()};
        }
    }
}

bool DescriptorSource::seekForward(std::uint64_t count)
{
    if (!isStored_) {
        return false;
    }
    // Where the system will not seek so far, the place lies past the end of any file or device
    // it could hold: the end is as good, and reading up to it would take long for nothing.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        ::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0) {
        if (::lseek(fd_, 0, SEEK_END) < 0) {
            return false;
        }
        expectedSize_ = 0;
        return true;
    }
    expectedSize_ = expectedSize_ > count ? expectedSize_ - count : 0;
    return true;
}

ReadResult DescriptorSource::read(std::span<std::uint8_t> buffer)
{
    for (;;) {
        // A file never makes a read wait, but a long skip through it must still see a cancel.
        const std::error_code error =
            isStored_ ? cancelError(cancel_) : waitReady(fd_, POLLIN, cancel_);
        if (error) {
            return {0, error};
        }
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count >= 0) {
            return {static_cast<std::size_t>(count), {}};
        }
        // A descriptor handed to us non-blocking (standard input may be) is waited on again.
        if (errno != EINTR && errno != EAGAIN) {
            return {0, lastSystemError()};
        }
    }
}

// Measured with cat reading the pipe: text formatted and written by one thread, in pieces that
// leave the pipe room while the next is formatted, kept up with cat copying a file into it;
// larger pieces, or a writer thread of its own, reached 0.6 to 0.8 of that.
DescriptorSink::DescriptorSink(int fd, const CancelFlag* cancel, Writeback writeback)
    : fd_(fd), cancel_(cancel), writeback_(writeback)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return;
    }
    isSocket_ = S_ISSOCK(status.st_mode);
    if (S_ISFIFO(status.st_mode)) {
        const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
        if (capacity > 0) {
            preferredWriteSize_ = static_cast<std::size_t>(capacity) / 8 * 5;
        }
    }
}

std::error_code DescriptorSink::write(std::span<const char> bytes)
{
    const off_t start = written_;
    const auto size = static_cast<off_t>(bytes.size());
    while (!bytes.empty()) {
        // A blocking write that a signal interrupted, or that wrote part, looks again: the
        // signal may be the cancel.
        if (const std::error_code error = cancelError(cancel_)) {
            return error;
        }
        const ssize_t count = isSocket_ ? ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT)
                                        : ::write(fd_, bytes.data(), bytes.size());
        if (count > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
            continue;
        }
        if (count == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return lastSystemError();
        }
        if (const std::error_code error = waitReady(fd_, POLLOUT, cancel_)) {
            return error;
        }
    }
    written_ = start + size;
    // Measured replacing a 256 MiB file's listing: a fifth less time than syncing it all at
    // the end. Only a start of the writing: it reports nothing, and the sync still does.
    if (writeback_ == Writeback::AtOnce) {
        ::sync_file_range(fd_, start, size, SYNC_FILE_RANGE_WRITE);
    }
    return {};
}

} // namespace octavel
