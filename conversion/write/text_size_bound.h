#pragma once

#include <algorithm>
#include <cstddef>

namespace octavel {

// How much text a block of bytes can make, and the other way round, where every byte is an entry
// of `entrySize` characters, `bytesPerLine` of them to a line, and each line begins with at most
// `lineStartSize` characters. A block may begin and end anywhere in a line.
struct TextSizeBound {
    std::size_t bytesPerLine;
    std::size_t entrySize;
    std::size_t lineStartSize;

    [[nodiscard]] std::size_t maxTextSize(std::size_t byteCount) const
    {
        const std::size_t lineStarts = byteCount / bytesPerLine + 1;
        return byteCount * entrySize + lineStarts * lineStartSize;
    }

    // The most bytes whose text is sure to fit in `textSize`, at least 1: each full line costs
    // its entries and one line start, and one more line start may begin.
    [[nodiscard]] std::size_t maxBytesFor(std::size_t textSize) const
    {
        const std::size_t lineCost = bytesPerLine * entrySize + lineStartSize;
        const std::size_t room = textSize > lineStartSize ? textSize - lineStartSize : 0;
        const std::size_t lines = room / lineCost;
        const std::size_t partial =
            std::min((room - lines * lineCost) / entrySize, bytesPerLine - 1);
        return std::max<std::size_t>(1, lines * bytesPerLine + partial);
    }
};

} // namespace octavel
