#include "conversion/read/parallel_lines.h"

#include "conversion/base/progress_throttle.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace octavel {

namespace {

// Beyond this, more threads made a listing read back no faster: the memory's bandwidth was
// taken.
constexpr std::size_t kMaxWorkers = 8;

constexpr std::uint32_t kWake = std::uint32_t{1} << 31;

// A block's number as its room holds it: never 0, which a room holds before its first.
std::uint32_t as31(std::uint64_t sequence)
{
    return static_cast<std::uint32_t>(sequence % (kWake - 1) + 1);
}

} // namespace

std::size_t defaultReadingWorkers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min<std::size_t>(cores - 1, kMaxWorkers);
}

namespace detail {

ParallelLines::ParallelLines(WholeLines lines, ReadingThreads threads)
    : lines_(std::move(lines)), threads_(threads)
{
}

ParallelLines::Outcome ParallelLines::run(ListingInput& input, ByteOutput& output)
{
    if (ran_ || !suits(input)) {
        return {};
    }
    ran_ = true;
    input.ensure(lines_.lineSize + lines_.guard);
    if (input.failure() != ListingReadResult::Failure::None || input.sawEnd()) {
        return {input.failure()};
    }
    return spread(input, output);
}

ParallelLines::Outcome ParallelLines::spread(ListingInput& input, ByteOutput& output)
{
    const std::size_t pieceSize = pieceSizeFor(threads_.blockSize);
    pieces_ = threads_.blockSize / pieceSize;
    linesPerPiece_ = (pieceSize - lines_.guard) / lines_.lineSize;
    output_ = &output;
    start_ = input.place();
    const std::size_t stride = linesPerBlock() * lines_.lineSize;
    std::size_t workers = threads_.workers;
    if (input.expectedSize() > start_) {
        workers = static_cast<std::size_t>(
            std::min<std::uint64_t>(workers, (input.expectedSize() - start_) / stride + 1));
    }
    blocks_ = std::vector<Block>(2 * workers);
    for (Block& block : blocks_) {
        block.bytes =
            std::make_unique_for_overwrite<char[]>(1 + linesPerBlock() * lines_.valuesPerLine);
    }
    std::vector<std::unique_ptr<char[]>> texts(workers);
    for (auto& text : texts) {
        text = std::make_unique_for_overwrite<char[]>(linesPerPiece_ * lines_.lineSize +
                                                      lines_.guard + ListingInput::kSlack);
    }
    {
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            const std::lock_guard lock(doneMutex_);
            try {
                threads.emplace_back([this, &input, text = texts[i].get()] { work(input, text); });
                ++working_;
            } catch (const std::system_error&) {
                // No thread to be had: the ones there are take the blocks.
                break;
            }
        }
        // Without a thread, nothing is taken yet: the reader goes on as on one thread, which
        // passes on progress and the cancel as it reads.
        if (threads.empty()) {
            return {};
        }
        // Progress and the cancel are this thread's to pass on, while the workers work.
        std::unique_lock lock(doneMutex_);
        while (
            !done_.wait_for(lock, ProgressThrottle::kInterval, [this] { return working_ == 0; })) {
            lock.unlock();
            if (input.cancelRequested()) {
                stop(ListingReadResult::Failure::Cancelled);
            }
            input.reportProgress(start_ + written_ * stride);
            lock.lock();
        }
    }
    if (failure_ != ListingReadResult::Failure::None) {
        // A write failure is the output's to tell.
        if (failure_ != ListingReadResult::Failure::Write) {
            input.fail(failure_, error_);
        }
        return {failure_, linesWritten_, lastByte_};
    }
    const std::uint64_t taken = linesWritten_;
    input.passOver(taken * lines_.lineSize, taken * lines_.newlines,
                   taken == 0 ? 0 : (taken - 1) * lines_.lineSize + lines_.lastNewline);
    return {input.failure(), taken, lastByte_};
}

void ParallelLines::work(const ListingInput& input, char* text)
{
    for (;;) {
        const std::uint64_t sequence = claimed_.fetch_add(1);
        // The block's room is free once the block that held it before is written.
        if (sequence >= blocks_.size()) {
            std::atomic<std::uint32_t>& writtenAs = blocks_[sequence % blocks_.size()].writtenAs;
            const std::uint32_t before = as31(sequence - blocks_.size());
            for (std::uint32_t written = writtenAs.load();
                 (written & ~kWake) != before && !needless(sequence); written = writtenAs.load()) {
                writtenAs.wait(written);
            }
        }
        if (needless(sequence)) {
            break;
        }
        decode(input, sequence, text);
        writeInOrder();
    }
    const std::lock_guard lock(doneMutex_);
    --working_;
    done_.notify_all();
}

void ParallelLines::decode(const ListingInput& input, std::uint64_t sequence, char* text)
{
    Block& block = blocks_[sequence % blocks_.size()];
    const std::size_t pieceSize = linesPerPiece_ * lines_.lineSize;
    std::uint64_t place = start_ + sequence * pieces_ * pieceSize;
    block.decoded = 0;
    block.readError = {};
    for (std::size_t piece = 0; piece < pieces_; ++piece, place += pieceSize) {
        const std::size_t size = read(input, place, text, pieceSize + lines_.guard, block);
        if (block.readError) {
            break;
        }
        const std::size_t lines =
            size >= lines_.lineSize + lines_.guard
                ? std::min(linesPerPiece_, (size - lines_.guard) / lines_.lineSize)
                : 0;
        const std::size_t decoded =
            lines_.decode(text, lines,
                          reinterpret_cast<std::uint8_t*>(block.bytes.get() + 1 +
                                                          block.decoded * lines_.valuesPerLine));
        block.decoded += decoded;
        if (decoded < linesPerPiece_) {
            break;
        }
    }
    if (block.decoded < linesPerBlock()) {
        for (std::uint64_t last = lastBlock_.load();
             sequence < last && !lastBlock_.compare_exchange_weak(last, sequence);) {
        }
        wakeWaiting();
    }
    block.decodedAs = as31(sequence);
}

std::size_t ParallelLines::read(const ListingInput& input, std::uint64_t place, char* text,
                                std::size_t size, Block& block)
{
    std::size_t got = 0;
    while (got < size) {
        const ReadResult read = input.readAt(place + got, {text + got, size - got});
        if (read.error) {
            block.readError = read.error;
            block.readFailure = input.cancelRequested() ? ListingReadResult::Failure::Cancelled
                                                        : ListingReadResult::Failure::Read;
            break;
        }
        if (read.bytes == 0) {
            break;
        }
        got += read.bytes;
    }
    // The decoder may load past the lines, never from memory unwritten.
    std::memset(text + got, 0, ListingInput::kSlack);
    return got;
}

void ParallelLines::writeInOrder()
{
    while (!writing_.exchange(true)) {
        for (;;) {
            const std::uint64_t next = written_.load();
            Block& block = blocks_[next % blocks_.size()];
            if (block.decodedAs.load() != as31(next)) {
                break;
            }
            writeNext(block);
            written_.store(next + 1);
            block.writtenAs = as31(next);
            block.writtenAs.notify_all();
        }
        writing_ = false;
        // A block decoded since the look above found no writer: look once more.
        const std::uint64_t next = written_.load();
        if (blocks_[next % blocks_.size()].decodedAs.load() != as31(next)) {
            return;
        }
    }
}

void ParallelLines::writeNext(Block& block)
{
    if (failure_ != ListingReadResult::Failure::None || stopped_) {
        return;
    }
    // A block that could not be read fails the reading only now, when all before it are
    // written: a fault before it comes first, as it would on one thread.
    if (block.readError) {
        stop(block.readFailure, block.readError);
        return;
    }
    if (block.decoded > 0) {
        const std::size_t count = block.decoded * lines_.valuesPerLine;
        if (const std::error_code error = output_->putBlock(block.bytes.get() + 1, count)) {
            stop(ListingReadResult::Failure::Write, error);
        }
        linesWritten_ += block.decoded;
        lastByte_ = static_cast<std::uint8_t>(block.bytes[count]);
    }
    stopped_ = block.decoded < linesPerBlock();
}

void ParallelLines::stop(ListingReadResult::Failure failure, std::error_code error)
{
    auto none = ListingReadResult::Failure::None;
    if (failure_.compare_exchange_strong(none, failure)) {
        error_ = error;
    }
    wakeWaiting();
}

void ParallelLines::wakeWaiting()
{
    for (Block& block : blocks_) {
        block.writtenAs |= kWake;
        block.writtenAs.notify_all();
    }
}

} // namespace detail

} // namespace octavel
