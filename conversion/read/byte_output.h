#pragma once

#include "conversion/base/block_size.h"
#include "conversion/base/byte_stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <system_error>

namespace octavel {

// The bytes read back, written to the sink in large blocks. The last byte is held back until
// finish(), since a declaration's closing text may show that it only stands in for none.
class ByteOutput {
public:
    explicit ByteOutput(ByteSink& sink);

    // Room for `count` more bytes, at most kMaxRoom.
    char* room(std::size_t count)
    {
        return used_ + count <= kCapacity || makeRoom() ? buffer_.get() + used_ : nullptr;
    }
    void grew(std::size_t count)
    {
        used_ += count;
        written_ += count;
    }
    void dropLast()
    {
        --used_;
        --written_;
    }
    // Writes the `count` bytes at `bytes`, 1 or more, after those held, and holds the last of
    // them back. bytes[-1] is the caller's, for the held byte to go in front of them, so that
    // one write takes all.
    std::error_code putBlock(char* bytes, std::size_t count);
    std::error_code finish();

    [[nodiscard]] std::uint64_t written() const { return written_; }
    [[nodiscard]] std::error_code error() const { return error_; }

    static constexpr std::size_t kMaxRoom = 4096;

private:
    static constexpr std::size_t kCapacity = kBlockSize;
    bool makeRoom();

    ByteSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    std::error_code error_;
};

} // namespace octavel
