#pragma once

#include "byte_stream.h"

#include <optional>
#include <system_error>
#include <utility>

namespace octavel {

// Owns an open file descriptor, or borrows one such as standard input that is not ours to close.
class FileDescriptor {
public:
    enum class Ownership { Owned, Borrowed };

    FileDescriptor() = default;
    FileDescriptor(int fd, Ownership ownership) : fd_(fd), owned_(ownership == Ownership::Owned) {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), owned_(other.owned_)
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }

    // Closing can report a write the kernel could not finish, so it is checked before a file
    // counts as written.
    std::error_code close();

private:
    int fd_ = -1;
    bool owned_ = false;
};

// Reads a file descriptor, retrying reads that a signal interrupted.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    ReadResult read(std::span<std::uint8_t> buffer) override;

private:
    int fd_;
};

// Writes a file descriptor to the last byte, through short writes and interruptions.
class DescriptorSink final : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    std::error_code write(std::span<const char> bytes) override;

private:
    int fd_;
};

// A file that was opened, or the system's reason why not.
template <typename File> struct [[nodiscard]] Opened {
    std::optional<File> file;
    std::error_code error;
};

std::error_code lastSystemError();

} // namespace octavel
