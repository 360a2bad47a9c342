/*
 * Passes filled buffers to a sink, first on the calling thread and later through a queue that a
 * second thread drains. The caller repeats acquire(), fill, submit() and ends with finish(), which
 * waits for the queue to drain and reports the error. Once both threads run, mutex_ guards the
 * queue, the busy flags and the error, and changed_ announces their changes.
 */
#include "conversion/write/sink_thread.h"

namespace octavel {

SinkThread::SinkThread(ByteSink& sink, std::size_t bufferSize, Threading threading)
    : sink_(sink), bufferSize_(bufferSize),
      threading_(threading), buffers_{std::make_unique_for_overwrite<char[]>(bufferSize), nullptr}
{
}

SinkThread::~SinkThread()
{
    finish();
}

std::span<char> SinkThread::acquire()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_[current_]; });
    return {buffers_[current_].get(), bufferSize_};
}

std::error_code SinkThread::submit(std::size_t size)
{
    if (!firstBlockWritten_ || threading_ == Threading::Never) {
        firstBlockWritten_ = true;
        if (!error_) {
            error_ = sink_.write({buffers_[current_].get(), size});
        }
        return error_;
    }
    if (!writer_.joinable()) {
        if (error_) {
            return error_;
        }
        if (!startWriter()) {
            // No lock is held yet, so the repeated call can take the direct path above and write
            // this same block.
            threading_ = Threading::Never;
            return submit(size);
        }
    }
    const std::lock_guard lock(mutex_);
    if (error_) {
        return error_;
    }
    busy_[current_] = true;
    queue_.push_back({current_, size});
    current_ = 1 - current_;
    changed_.notify_all();
    return {};
}

bool SinkThread::startWriter()
{
    buffers_[1] = std::make_unique_for_overwrite<char[]>(bufferSize_);
    try {
        writer_ = std::thread([this] { writeQueuedBlocks(); });
    } catch (const std::system_error&) {
        // No thread to be had: the listing is written all the same, only without the overlap.
        return false;
    }
    return true;
}

std::error_code SinkThread::finish()
{
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }
    if (writer_.joinable()) {
        writer_.join();
    }
    return error_;
}

void SinkThread::writeQueuedBlocks()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || finishing_; });
        // Testing the queue rather than finishing_ lets blocks queued before finish() still be
        // written.
        if (queue_.empty()) {
            return;
        }
        const Block block = queue_.front();
        queue_.pop_front();
        if (!error_) {
            // The caller can queue the other buffer during the write; busy_ keeps it off this one.
            lock.unlock();
            const std::error_code error = sink_.write({buffers_[block.buffer].get(), block.size});
            lock.lock();
            error_ = error;
        }
        // Cleared even when an earlier error skipped the write, or acquire() would wait forever.
        busy_[block.buffer] = false;
        changed_.notify_all();
    }
}

} // namespace octavel
