#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace octavel {

// How an amount of bytes is shown to a person: in the largest unit of which it makes at least
// one, with tenths, never rounded up, so that nothing reads as done before it is.
struct ByteUnit {
    std::uint64_t bytes;
    const char* symbol;
};

inline constexpr std::array kByteUnits = {
    ByteUnit{1, "B"},
    ByteUnit{std::uint64_t{1} << 10, "KiB"},
    ByteUnit{std::uint64_t{1} << 20, "MiB"},
    ByteUnit{std::uint64_t{1} << 30, "GiB"},
};

[[nodiscard]] constexpr const ByteUnit& unitFor(std::uint64_t bytes)
{
    const ByteUnit* fitting = kByteUnits.data();
    for (const ByteUnit& unit : kByteUnits) {
        if (bytes >= unit.bytes) {
            fitting = &unit;
        }
    }
    return *fitting;
}

// `bytes` in tenths of `unit`, rounded down.
[[nodiscard]] constexpr std::uint64_t tenthsOf(std::uint64_t bytes, const ByteUnit& unit)
{
    return bytes / unit.bytes * 10 + bytes % unit.bytes * 10 / unit.bytes;
}

// A rate as whole bytes a second, rounded down, and held far beyond any disk so that it stays
// within what the cast can hold.
[[nodiscard]] constexpr std::uint64_t wholeBytesPerSecond(double bytesPerSecond)
{
    constexpr double kFastest = 1e15;
    return static_cast<std::uint64_t>(std::clamp(bytesPerSecond, 0.0, kFastest));
}

} // namespace octavel
