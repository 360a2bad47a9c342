/*
 * Gathers bytes in a buffer and writes them to the sink in large pieces, keeping the newest byte
 * back until finish(). The first write error stays in error_ and stops later writes.
 */
#include "conversion/read/byte_output.h"

namespace octavel {

ByteOutput::ByteOutput(ByteSink& sink)
    : sink_(sink), buffer_(std::make_unique_for_overwrite<char[]>(kCapacity))
{
}

bool ByteOutput::makeRoom()
{
    if (error_ || used_ <= 1) {
        return !error_;
    }
    error_ = sink_.write({buffer_.get(), used_ - 1});
    buffer_[0] = buffer_[used_ - 1];
    used_ = 1;
    return !error_;
}

std::error_code ByteOutput::putBlock(char* bytes, std::size_t count)
{
    if (!makeRoom()) {
        return error_;
    }
    char* from = bytes;
    if (used_ == 1) {
        *--from = buffer_[0];
    }
    // With a byte held and count 4, from is bytes - 1 and size is 4. With none held and count 1,
    // size is 0 and nothing is written.
    if (const auto size = static_cast<std::size_t>(bytes + count - 1 - from); size > 0) {
        error_ = sink_.write({from, size});
    }
    buffer_[0] = bytes[count - 1];
    used_ = 1;
    written_ += count;
    return error_;
}

std::error_code ByteOutput::finish()
{
    if (!error_ && used_ > 0) {
        error_ = sink_.write({buffer_.get(), used_});
        used_ = 0;
    }
    return error_;
}

} // namespace octavel
