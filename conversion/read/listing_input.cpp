/*
 * Reads a source forward through one buffer and keeps the line and column of the reading place for
 * faults. Unread text lies from position_ to end_, and passed_ counts the source bytes before the
 * buffer's start, so passed_ + position_ is the place in the source. Filling may move the text,
 * which makes earlier pointers into it stale. The first failure is kept and stops further filling.
 */
#include "conversion/read/listing_input.h"

#include "conversion/base/block_size.h"
#include "conversion/base/messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace octavel {

// Room for four lookaheads leaves at least three quarters of the buffer free when a fill for one
// lookahead has to read.
ListingInput::ListingInput(ByteSource& source, std::size_t lookahead, const RunControl& control)
    : source_(source), control_(control), expectedSize_(source.expectedSize()),
      capacity_(std::max(kBlockSize, 4 * lookahead)),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_ + kSlack)),
      progress_(control.progress, expectedSize_)
{
    std::memset(buffer_.get(), 0, capacity_ + kSlack);
}

// Returns what is in view, which is less than `count` at the end or after a failure. `count` must
// not exceed capacity_: a full buffer would ask for zero bytes, and zero bytes read means the end.
std::size_t ListingInput::fill(std::size_t count)
{
    while (inView() < count && !sawEnd_ && failure_ == ListingReadResult::Failure::None) {
        if (isCancelRequested(control_.cancel)) {
            failure_ = ListingReadResult::Failure::Cancelled;
            break;
        }
        // Moved to the front before each read, so that every read fills most of the buffer.
        if (position_ > 0) {
            std::memmove(buffer_.get(), here(), inView());
            // passed_ grows by what position_ loses, so places in the source and lineStart_ stay
            // valid.
            passed_ += position_;
            end_ -= position_;
            position_ = 0;
        }
        const ReadResult read =
            source_.read({reinterpret_cast<std::uint8_t*>(buffer_.get() + end_), capacity_ - end_});
        if (read.error) {
            failure_ = failureOrCancel(ListingReadResult::Failure::Read, control_.cancel);
            error_ = read.error;
            break;
        }
        sawEnd_ = read.bytes == 0;
        end_ += read.bytes;
        // What lies past the text in view is never taken for text.
        std::memset(buffer_.get() + end_, 0, kSlack);
        progress_.report(passed_ + end_);
    }
    return inView();
}

void ListingInput::advance(std::size_t count)
{
    const char* text = here();
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] == '\n') {
            ++line_;
            lineStart_ = passed_ + position_ + i + 1;
        }
    }
    position_ += count;
}

// For callers that know the newlines already, without a scan; `lastNewline` counts from the
// reading place and is ignored where there are none.
void ListingInput::advanceKnown(std::size_t count, std::size_t newlines, std::size_t lastNewline)
{
    if (newlines > 0) {
        line_ += newlines;
        lineStart_ = passed_ + position_ + lastNewline + 1;
    }
    position_ += count;
}

void ListingInput::reportProgress(std::uint64_t done)
{
    if (expectedSize_ > 0) {
        done = std::min(done, expectedSize_);
    }
    progress_.report(std::max(done, passed_ + end_));
}

void ListingInput::passOver(std::uint64_t count, std::uint64_t newlines, std::uint64_t lastNewline)
{
    if (count <= inView()) {
        advanceKnown(count, newlines, lastNewline);
        return;
    }
    const std::uint64_t start = place();
    if (newlines > 0) {
        line_ += newlines;
        lineStart_ = start + lastNewline + 1;
    }
    // The source already stands at the buffer's end, so only the remainder is skipped: from place
    // 1200 with text read up to 1500, passing 800 seeks 500.
    if (!source_.seekForward(start + count - (passed_ + end_))) {
        fail(ListingReadResult::Failure::Read, std::make_error_code(std::errc::invalid_seek));
    }
    passed_ = start + count;
    position_ = 0;
    end_ = 0;
    std::memset(buffer_.get(), 0, kSlack);
}

void ListingInput::fail(ListingReadResult::Failure failure, std::error_code error)
{
    failure_ = failure;
    error_ = error;
}

// Looks ahead without moving the input. Columns count bytes from 1: a place 4 bytes after its
// line's start is column 5.
ListingFault ListingInput::faultAt(std::size_t offset, std::string_view expected) const
{
    std::uint64_t line = line_;
    std::uint64_t lineStart = lineStart_;
    const char* text = here();
    const std::size_t shown = std::min(offset, inView());
    for (std::size_t i = 0; i < shown; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = passed_ + position_ + i + 1;
        }
    }
    const std::uint64_t at = passed_ + position_ + offset;
    return {line, at - lineStart + 1, std::string(expected),
            offset < inView() ? messages::shownCharacter(text[offset])
                              : std::string(messages::listingEnd())};
}

// `back` must stay within the current line, since line_ and lineStart_ are used as they are.
ListingFault ListingInput::faultBehind(std::size_t back, std::string_view expected,
                                       std::string found) const
{
    return {line_, passed_ + position_ - back - lineStart_ + 1, std::string(expected),
            std::move(found)};
}

void ListingInput::reportEnd() const
{
    progress_.reportEnd(passed_ + end_);
}

} // namespace octavel
