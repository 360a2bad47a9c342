#pragma once

#include "conversion/base/byte_stream.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

// Sources and sinks in memory, for the writer's tests.
namespace octavel::testing {

// Hands out its bytes in reads of 1, 2, 3 ... 7 bytes, then fails if told to. Read at a place,
// as a file is, it hands out what lies there in reads of 1 to 4096 bytes.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes, std::error_code failAtEnd = {})
        : bytes_(std::move(bytes)), failAtEnd_(failAtEnd)
    {
    }
    ReadResult read(std::span<std::uint8_t> buffer) override
    {
        const ReadResult read =
            readAt(position_, buffer.first(std::min<std::size_t>(buffer.size(), reads_++ % 7 + 1)));
        position_ += read.bytes;
        return read;
    }
    [[nodiscard]] std::uint64_t expectedSize() const override { return bytes_.size(); }
    bool seekForward(std::uint64_t count) override
    {
        position_ +=
            static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - position_));
        return true;
    }
    [[nodiscard]] bool readsAt() const override { return true; }
    [[nodiscard]] ReadResult readAt(std::uint64_t offset,
                                    std::span<std::uint8_t> buffer) const override
    {
        if (offset >= bytes_.size()) {
            return {0, failAtEnd_};
        }
        const auto from = static_cast<std::size_t>(offset);
        const std::size_t count = std::min({buffer.size(), bytes_.size() - from, from % 4096 + 1});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), count, buffer.begin());
        return {count, {}};
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::error_code failAtEnd_;
    std::size_t position_ = 0;
    std::size_t reads_ = 0;
};

// Zero bytes without end in sight: `count` of them, held in no memory; their number known in
// advance, or not, as with a pipe.
class ZeroSource final : public ByteSource {
public:
    explicit ZeroSource(std::uint64_t count, bool sizeKnown = true)
        : remaining_(count), sizeKnown_(sizeKnown)
    {
    }
    ReadResult read(std::span<std::uint8_t> buffer) override
    {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), remaining_));
        std::fill_n(buffer.begin(), count, 0);
        remaining_ -= count;
        return {count, {}};
    }
    [[nodiscard]] std::uint64_t expectedSize() const override
    {
        return sizeKnown_ ? remaining_ : 0;
    }

private:
    std::uint64_t remaining_;
    bool sizeKnown_;
};

// Keeps what it is given, or only counts it and the last few bytes, and fails once it holds
// `capacity` bytes, as a full disk would.
class MemorySink final : public ByteSink {
public:
    enum class Keep { Everything, TailOnly };

    explicit MemorySink(std::uint64_t capacity = UINT64_MAX, Keep keep = Keep::Everything)
        : capacity_(capacity), keep_(keep)
    {
    }
    std::error_code write(std::span<const char> bytes) override
    {
        if (size_ + bytes.size() > capacity_) {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        size_ += bytes.size();
        if (keep_ == Keep::Everything) {
            text_.append(bytes.data(), bytes.size());
        } else {
            tail_.append(bytes.data(), bytes.size());
            if (tail_.size() > 64) {
                tail_.erase(0, tail_.size() - 64);
            }
        }
        return {};
    }
    [[nodiscard]] std::size_t preferredWriteSize() const override { return preferred_; }

    std::string text_;
    std::string tail_;
    std::uint64_t size_ = 0;
    std::size_t preferred_ = 0; // as a pipe would ask for

private:
    std::uint64_t capacity_;
    Keep keep_;
};

// Fills every read, as a file does; its size known in advance or not, as with a pipe.
class WholeReadsSource final : public ByteSource {
public:
    WholeReadsSource(std::vector<std::uint8_t> bytes, bool sizeKnown)
        : bytes_(std::move(bytes)), sizeKnown_(sizeKnown)
    {
    }
    ReadResult read(std::span<std::uint8_t> buffer) override
    {
        const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return {count, {}};
    }
    [[nodiscard]] std::uint64_t expectedSize() const override
    {
        return sizeKnown_ ? bytes_.size() : 0;
    }

private:
    std::vector<std::uint8_t> bytes_;
    bool sizeKnown_;
    std::size_t position_ = 0;
};

} // namespace octavel::testing
