/*
 * Builds the expected text of a hexadecimal listing byte by byte, and makes input bytes that
 * follow a predictable pattern.
 */
#pragma once

#include "conversion/format/listing_settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace octavel::testing {

// The listing written the slow, obvious way, one value at a time, as the oracle for the fast
// formatter.
inline std::string referenceListing(const std::vector<std::uint8_t>& bytes,
                                    const ListingSettings& settings,
                                    const std::string& lineEnd = "\r\n")
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // bytesPerLine must not be zero, as the remainder divides by it.
        const std::size_t column = i % settings.bytesPerLine;
        if (column == 0) {
            text += settings.linePrefix;
        }
        text += settings.valuePrefix;
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
        // Tested before the full line, since the last byte may fill its line too: with 4 bytes at
        // 2 per line, i = 3 gets lineEnd but no lineSuffix.
        if (i + 1 == bytes.size()) {
            text += lineEnd;
        } else if (column + 1 == settings.bytesPerLine) {
            text += settings.lineSuffix + lineEnd;
        } else {
            text += ",";
        }
    }
    return text;
}

inline std::vector<std::uint8_t> countingBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The cast keeps the low 8 bits, so index 256 gives 0 again.
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

} // namespace octavel::testing
