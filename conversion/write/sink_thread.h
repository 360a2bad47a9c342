#pragma once

#include "conversion/base/byte_stream.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

namespace octavel {

// Writes blocks to a sink on a thread of its own, so that formatting the next block overlaps
// writing this one: the system's copying into the page cache costs about as much as the
// formatting. Two buffers take turns; acquire() waits until the writer is done with one.
// The first block is written at once, on the caller's thread: a listing of one block, which is
// what most sources in a build give, never pays for starting a thread. Once the thread runs,
// the sink is only called from it. A sink that takes small pieces best gets every block
// written on the caller's thread, and so does every sink where no thread can be started.
class SinkThread {
public:
    enum class Threading { FromTheSecondBlock, Never };

    SinkThread(ByteSink& sink, std::size_t bufferSize, Threading threading);
    ~SinkThread();
    SinkThread(const SinkThread&) = delete;
    SinkThread& operator=(const SinkThread&) = delete;

    // The buffer to fill next.
    std::span<char> acquire();
    // Writes or queues the first `size` bytes of the acquired buffer. Returns the error of an
    // earlier write, if one failed, and then queues nothing.
    std::error_code submit(std::size_t size);
    // Waits for every queued write and returns the first error.
    std::error_code finish();

private:
    struct Block {
        int buffer;
        std::size_t size;
    };

    [[nodiscard]] bool startWriter();
    void writeQueuedBlocks();

    ByteSink& sink_;
    std::size_t bufferSize_;
    Threading threading_;
    std::unique_ptr<char[]> buffers_[2];
    int current_ = 0;
    bool firstBlockWritten_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> queue_;
    bool busy_[2] = {false, false};
    bool finishing_ = false;
    std::error_code error_;
    std::thread writer_;
};

} // namespace octavel
