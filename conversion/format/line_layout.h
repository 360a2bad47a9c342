#pragma once

#include "conversion/format/listing_settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace octavel {

enum class LineEnd { CrLf, Lf };

// The one text of a line that no setting changes.
inline constexpr char kSeparator = ',';

// The shape of a listing's lines, worked out once from the settings for every piece of code that
// writes them.
class LineLayout {
public:
    explicit LineLayout(const ListingSettings& settings, LineEnd end = LineEnd::CrLf);

    [[nodiscard]] std::size_t bytesPerLine() const { return bytesPerLine_; }
    [[nodiscard]] const std::string& lineEnd() const { return lineEnd_; }
    [[nodiscard]] const std::string& firstLineStart() const { return firstLineStart_; }
    // What stands between two lines: the suffix, the line end and the line prefix.
    [[nodiscard]] const std::string& lineBreak() const { return lineBreak_; }

    // A value is written as its entry: the separator, the value prefix and two uppercase hex
    // digits, which stand last. The first value of a line goes without the separator.
    [[nodiscard]] std::string entry(std::uint8_t value) const;
    [[nodiscard]] std::size_t entrySize() const { return entrySize_; }

    // The most text that can stand in front of a line's first value.
    [[nodiscard]] std::size_t longestLineStart() const
    {
        return std::max(firstLineStart_.size(), lineBreak_.size());
    }

    // The text of a full line that follows another: its line break and its values.
    [[nodiscard]] std::size_t followingLineSize() const
    {
        return lineBreak_.size() + bytesPerLine_ * entrySize_ - 1;
    }

private:
    std::size_t bytesPerLine_;
    std::string lineEnd_;
    std::string valuePrefix_;
    std::string firstLineStart_;
    std::string lineBreak_;
    std::size_t entrySize_;
};

} // namespace octavel
