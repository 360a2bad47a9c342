#pragma once

#include "listing_settings.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace octavel {

enum class LineEnd { CrLf, Lf };

// The shape of a listing's lines, worked out once from the settings for every piece of code that
// writes them. A value is written as an entry, "," + value prefix + two digits, whose comma is
// left off at the start of a line.
struct LineLayout {
    explicit LineLayout(const ListingSettings& settings, LineEnd end = LineEnd::CrLf);

    std::size_t bytesPerLine;
    std::string lineEnd; // CR LF or LF
    std::string valuePrefix;
    std::string firstLineStart; // the line prefix
    std::string lineBreak;      // between two lines: the suffix, the line end, the line prefix
    std::size_t entrySize;

    // The most text that can stand in front of a line's first value.
    [[nodiscard]] std::size_t longestLineStart() const
    {
        return std::max(firstLineStart.size(), lineBreak.size());
    }

    // The text of a full line that follows another: its line break and its values.
    [[nodiscard]] std::size_t followingLineSize() const
    {
        return lineBreak.size() + bytesPerLine * entrySize - 1;
    }
};

std::string_view lineEndText(LineEnd end);

} // namespace octavel
