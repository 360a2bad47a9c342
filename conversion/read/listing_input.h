#pragma once

#include "conversion/base/byte_stream.h"
#include "conversion/base/progress_throttle.h"
#include "conversion/base/run_control.h"
#include "conversion/read/read_listing.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace octavel {

// The listing's text as a window that slides over it, with the line and column of every place
// in view, for a reader that looks a bounded way ahead.
class ListingInput {
public:
    // Room past the text in view that a reader may load from, as vector loads do.
    static constexpr std::size_t kSlack = 64;

    // `lookahead` is the most any one ensure() asks for.
    ListingInput(ByteSource& source, std::size_t lookahead, const RunControl& control);

    // Brings at least `count` bytes into view unless the listing ends first, and returns how
    // many are in view. Reading fails or is cancelled into failure().
    std::size_t ensure(std::size_t count) { return inView() >= count ? inView() : fill(count); }
    [[nodiscard]] const char* here() const { return buffer_.get() + position_; }
    [[nodiscard]] std::size_t inView() const { return end_ - position_; }
    [[nodiscard]] std::string_view view() const { return {here(), inView()}; }
    // Whether here() is the listing's start.
    [[nodiscard]] bool atStart() const { return passed_ + position_ == 0; }
    // The line of here(), counted from 1.
    [[nodiscard]] std::uint64_t line() const { return line_; }
    // Whether the text in view is all that is left.
    [[nodiscard]] bool sawEnd() const { return sawEnd_; }

    // Moves on, counting the line ends passed.
    void advance(std::size_t count);
    // Moves on within a line.
    void advanceInLine(std::size_t count) { position_ += count; }
    // Moves on over text whose line ends are known: `newlines` of them, the last at `lastNewline`.
    void advanceKnown(std::size_t count, std::size_t newlines, std::size_t lastNewline);

    // The fault at `offset` bytes from here, where `expected` was: its line, column and what
    // stands there.
    [[nodiscard]] ListingFault faultAt(std::size_t offset, std::string_view expected) const;
    // The fault `back` bytes before here on the same line. That text may have left the view,
    // so the caller names what stands there.
    [[nodiscard]] ListingFault faultBehind(std::size_t back, std::string_view expected,
                                           std::string found) const;

    // For a reader that reads on from here on threads of its own (read/parallel_lines), where
    // the listing can be read at any place: here's place in the listing, the text at any place
    // from any thread, and passOver() the `count` bytes from here that it took, whose line ends
    // are known, for the text in view to go on after them.
    [[nodiscard]] std::uint64_t place() const { return passed_ + position_; }
    [[nodiscard]] bool readsAt() const { return source_.readsAt(); }
    [[nodiscard]] ReadResult readAt(std::uint64_t place, std::span<char> buffer) const
    {
        return source_.readAt(place,
                              {reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()});
    }
    [[nodiscard]] std::uint64_t expectedSize() const { return expectedSize_; }
    [[nodiscard]] bool cancelRequested() const { return isCancelRequested(control_.cancel); }
    // `done` counts the text taken from the start of the listing, at most its size.
    void reportProgress(std::uint64_t done);
    void passOver(std::uint64_t count, std::uint64_t newlines, std::uint64_t lastNewline);
    // Ends the reading where such a reader failed to read, or saw the cancel.
    void fail(ListingReadResult::Failure failure, std::error_code error);

    [[nodiscard]] ListingReadResult::Failure failure() const { return failure_; }
    [[nodiscard]] std::error_code error() const { return error_; }
    void reportEnd() const;

private:
    std::size_t fill(std::size_t count);

    ByteSource& source_;
    const RunControl& control_;
    std::uint64_t expectedSize_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool sawEnd_ = false;
    std::uint64_t passed_ = 0; // bytes before buffer_ in the listing
    std::uint64_t line_ = 1;
    std::uint64_t lineStart_ = 0; // where the line of here() starts in the listing
    ProgressThrottle progress_;
    ListingReadResult::Failure failure_ = ListingReadResult::Failure::None;
    std::error_code error_;
};

} // namespace octavel
