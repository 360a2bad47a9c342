#pragma once

#include "conversion/base/block_size.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace octavel::detail {

// The lines that a strict reader takes whole, all of one size: `decode` decodes up to
// `lineCount` of them at `text` into `bytes`, `valuesPerLine` to a line, and returns how many
// matched, stopping at the first that does not. A line is only taken where `guard` more bytes
// follow it, so that the listing cannot end within it; `newlines` is how many line ends each
// holds, the last at `lastNewline`.
struct WholeLines {
    std::size_t lineSize;
    std::size_t valuesPerLine;
    std::size_t guard;
    std::size_t newlines;
    std::size_t lastNewline;
    std::function<std::size_t(const char* text, std::size_t lineCount, std::uint8_t* bytes)> decode;
};

// Takes a long listing's whole lines on several threads, where the listing can be read at any
// place, as a file can. Each worker takes blocks of lines of its own, one after another, and
// reads and decodes each in pieces, whose text stays in the core's cache; whichever finishes the
// block next in order writes it and those decoded after it, up to the first line that does not
// match. This thread meanwhile passes on progress and the cancel. Memory: a piece of text and the
// bytes of two blocks for each worker, whatever the listing's size.
class ParallelLines {
public:
    struct Outcome {
        ListingReadResult::Failure failure = ListingReadResult::Failure::None;
        std::uint64_t lines = 0; // taken and written
        std::uint8_t lastByte = 0;
    };

    ParallelLines(WholeLines lines, ReadingThreads threads);

    // The first time, where threads are to be had, the listing can be read at any place and
    // goes on beyond the text in view, and the lines fit a piece several times over: takes the
    // lines from `input`'s place on, which is where one starts, and leaves `input` after them,
    // where its own reader goes on, at a line that does not match or near the end. A failure to
    // read or write, or a cancel, ends the reading. Takes none after that, or where it does not
    // suit.
    Outcome run(ListingInput& input, ByteOutput& output);

private:
    // A piece's text stays in the cache: larger ones were slower. A block is four pieces or
    // more, so that the tests see blocks of several pieces.
    static std::size_t pieceSizeFor(std::size_t blockSize)
    {
        return std::min(kBlockSize, blockSize / 4);
    }

    [[nodiscard]] bool suits(const ListingInput& input) const
    {
        return threads_.workers > 0 && input.readsAt() &&
               4 * (lines_.lineSize + lines_.guard) <= pieceSizeFor(threads_.blockSize);
    }
    Outcome spread(ListingInput& input, ByteOutput& output);

    struct Block {
        std::unique_ptr<char[]> bytes; // behind a byte of room for putBlock()
        std::size_t decoded = 0;       // lines
        std::error_code readError;     // why the block could not be read, and what that makes
        ListingReadResult::Failure readFailure = ListingReadResult::Failure::None;
        // The number of the block in the room, counted from 1, once it is decoded and once it
        // is written, the room free again. Only the low bits count, as no thread waits for a
        // room nearly as long as they take to come round; the top bit of writtenAs wakes the
        // worker waiting for the room, to see whether the reading ended meanwhile.
        std::atomic<std::uint32_t> decodedAs{0};
        std::atomic<std::uint32_t> writtenAs{0};
    };

    void work(const ListingInput& input, char* text);
    // Reads and decodes block `sequence` into its room, piece by piece through `text`, up to a
    // line that does not match or a piece that cannot be read.
    void decode(const ListingInput& input, std::uint64_t sequence, char* text);
    // Reads `size` bytes from `place` into `text`, fewer only at the listing's end or where
    // `block` cannot be read.
    static std::size_t read(const ListingInput& input, std::uint64_t place, char* text,
                            std::size_t size, Block& block);
    // Writes the decoded blocks that are next in order, unless another thread is at it.
    void writeInOrder();
    void writeNext(Block& block);
    // Ends the reading for `failure`, the first to end it.
    void stop(ListingReadResult::Failure failure, std::error_code error = {});
    // Wakes the workers that wait for a room: the reading may have ended.
    void wakeWaiting();
    [[nodiscard]] std::size_t linesPerBlock() const { return pieces_ * linesPerPiece_; }
    [[nodiscard]] bool needless(std::uint64_t sequence) const
    {
        return failure_ != ListingReadResult::Failure::None || sequence > lastBlock_;
    }

    static constexpr std::uint64_t kUnknown = UINT64_MAX;

    WholeLines lines_;
    ReadingThreads threads_;
    bool ran_ = false;
    std::size_t pieces_ = 0;
    std::size_t linesPerPiece_ = 0;
    std::vector<Block> blocks_;
    std::uint64_t start_ = 0;
    ByteOutput* output_ = nullptr;

    std::atomic<std::uint64_t> claimed_{0};
    std::atomic<std::uint64_t> written_{0}; // blocks written, or passed over, in order
    std::atomic<bool> writing_{false};
    // The first block known to be the last to take lines from: one that holds a line that does
    // not match, ends before it is full, or cannot be read.
    std::atomic<std::uint64_t> lastBlock_{kUnknown};
    std::atomic<ListingReadResult::Failure> failure_{ListingReadResult::Failure::None};
    std::error_code error_; // set with failure_, by the thread that set it

    // The writer's, one thread at a time.
    std::uint64_t linesWritten_ = 0;
    std::uint8_t lastByte_ = 0;
    bool stopped_ = false;

    std::mutex doneMutex_;
    std::condition_variable done_;
    std::size_t working_ = 0;
};

} // namespace octavel::detail
