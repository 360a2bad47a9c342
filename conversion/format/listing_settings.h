#pragma once

#include <cstdint>
#include <string>

namespace octavel {

// The four values that shape a listing. A default-made record holds the start-up values.
struct ListingSettings {
    std::uint16_t bytesPerLine = 16;
    std::string linePrefix;         // written at the start of every line
    std::string valuePrefix = "0x"; // written in front of every value
    std::string lineSuffix = ",";   // after the last value of every line but the final one

    friend bool operator==(const ListingSettings&, const ListingSettings&) = default;
};

// What every start of the program begins with.
ListingSettings startupSettings();

// What the settings dialog's Reset offers: like start-up, but the line-end suffix is ";".
ListingSettings resetSettings();

// The values per line the window offers.
inline constexpr std::uint8_t kBytesPerLineChoices[] = {8, 16, 32};

// The values per line a listing may have, as the command line takes them.
inline constexpr std::uint16_t kMinBytesPerLine = 1;
inline constexpr std::uint16_t kMaxBytesPerLine = 4096;

} // namespace octavel
