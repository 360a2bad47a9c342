#pragma once

#include "conversion/base/byte_stream.h"
#include "conversion/base/run_control.h"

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

// Reads a file descriptor, retrying reads that a signal interrupted. Each read first waits
// until there is something to read; with a cancel flag, that wait (on a pipe, a terminal)
// gives up with operation_canceled once the flag is set, instead of waiting for data that
// may never come.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(int fd, const CancelFlag* cancel = nullptr);
    ReadResult read(std::span<std::uint8_t> buffer) override;
    [[nodiscard]] std::uint64_t expectedSize() const override { return expectedSize_; }
    // Seeks files and block devices; a pipe or terminal has to be read.
    bool seekForward(std::uint64_t count) override;
    [[nodiscard]] bool readsAt() const override { return start_ >= 0; }
    [[nodiscard]] ReadResult readAt(std::uint64_t offset,
                                    std::span<std::uint8_t> buffer) const override;

private:
    int fd_;
    const CancelFlag* cancel_;
    std::uint64_t expectedSize_ = 0;
    off_t start_ = -1; // where a file or block device was first to be read
    // A file or block device: it can be sought, and a read never waits for a writer.
    bool isStored_ = false;
};

// Writes a file descriptor to the last byte, through short writes and interruptions. On a
// non-blocking descriptor, or a socket, a write that would wait waits in poll instead, and
// like the source gives up once a cancel flag is set; so does a wait for a reader who never
// reads. A blocking descriptor that is not a socket blocks in write, beyond a cancel.
class DescriptorSink final : public ByteSink {
public:
    // When the disk is to write what the sink is given: as the system sees fit, or at once,
    // for a new file that is synced before it replaces another, so that the final sync waits
    // for little and the disk's writing overlaps the formatting.
    enum class Writeback { WhenTheSystemChooses, AtOnce };

    explicit DescriptorSink(int fd, const CancelFlag* cancel = nullptr,
                            Writeback writeback = Writeback::WhenTheSystemChooses);
    std::error_code write(std::span<const char> bytes) override;
    // A pipe takes pieces that fit in it best.
    [[nodiscard]] std::size_t preferredWriteSize() const override { return preferredWriteSize_; }

private:
    int fd_;
    const CancelFlag* cancel_;
    Writeback writeback_;
    off_t written_ = 0; // where the next write lands, in a file written from its start
    // A socket is written with send(MSG_DONTWAIT), which waits for nothing without a change to
    // the flags of an open file description that other processes may share.
    bool isSocket_ = false;
    std::size_t preferredWriteSize_ = 0;
};

// A file that was opened, or the system's reason why not.
template <typename File> struct [[nodiscard]] Opened {
    std::optional<File> file;
    std::error_code error;
};

std::error_code lastSystemError();

// Takes O_NONBLOCK off a descriptor that was opened with it only so that opening could not
// wait for the other end of a pipe.
std::error_code makeBlocking(int fd);

} // namespace octavel
