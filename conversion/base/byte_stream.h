#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <system_error>

namespace octavel {

struct ReadResult {
    std::size_t bytes = 0; // 0 with no error means the end of the source
    std::error_code error;
};

// Where the listing's bytes come from: a file, standard input, or a test's memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to buffer.size() bytes; may return fewer before the end.
    virtual ReadResult read(std::span<std::uint8_t> buffer) = 0;
    // The number of bytes the source is expected to hold, 0 when unknown: asked before the first
    // read, and after seekForward() counted from there.
    [[nodiscard]] virtual std::uint64_t expectedSize() const { return 0; }
    // Moves `count` bytes on without reading them, where the source allows it.
    virtual bool seekForward(std::uint64_t /*count*/) { return false; }
    // Whether readAt() may be called: a source stored whole, such as a file, which seeks forward
    // too.
    [[nodiscard]] virtual bool readsAt() const { return false; }
    // Reads up to buffer.size() bytes from `offset` bytes past where the source's first read
    // began, without moving on; from several threads at once. May return fewer before the end.
    [[nodiscard]] virtual ReadResult readAt(std::uint64_t /*offset*/,
                                            std::span<std::uint8_t> /*buffer*/) const
    {
        return {};
    }
};

// Where the listing goes. A write either takes every byte or fails.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual std::error_code write(std::span<const char> bytes) = 0;
    // The size of the writes the sink takes best when they come from the formatting thread
    // itself, or 0 for large writes from a thread of their own.
    [[nodiscard]] virtual std::size_t preferredWriteSize() const { return 0; }
};

} // namespace octavel
