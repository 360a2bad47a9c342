#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// The texts Octavel shows its users. They are German by design and must stay letter for letter.
namespace octavel::messages {

inline constexpr std::string_view kNoSource = "Keine Quell Datei angegeben";
inline constexpr std::string_view kNoTarget = "Keine Ziel Datei angegeben";
inline constexpr std::string_view kSameFile = "Quell und Ziel Datei identisch";
// A run of two targets, such as a declaration and its header, given one file for both.
inline constexpr std::string_view kSameTargets = "Ziel Dateien identisch";
inline constexpr std::string_view kDone = "Fertig!";
inline constexpr std::string_view kTargetExists = "File ist schon vorhanden";
inline constexpr std::string_view kCancelled = "Abgebrochen: Ziel Datei nicht geschrieben";
// For a target such as a pipe, which may have taken part of the listing.
inline constexpr std::string_view kCancelledInPlace =
    "Abgebrochen: Ziel nicht vollständig geschrieben";
inline constexpr std::string_view kOutOfMemory =
    "Nicht genug Speicher: Ziel Datei nicht geschrieben";
inline constexpr std::string_view kNoThread = "Kein Thread startbar: Ziel Datei nicht geschrieben";

std::string sourceNotOpened(std::string_view name, const std::error_code& reason);
std::string sourceNotRead(std::string_view name, const std::error_code& reason);
std::string sourceChanged(std::string_view name);
// More bytes than the declaration's count, `countName` of type `typeName`, can hold.
std::string sourceTooLarge(std::string_view name, std::string_view countName,
                           std::string_view typeName, std::uint64_t maxBytes);
std::string targetNotCreated(std::string_view name, const std::error_code& reason);
std::string targetNotWritten(std::string_view name, const std::error_code& reason);
std::string standardOutputNotWritten(const std::error_code& reason);

// Where a listing that is read back goes wrong: what was expected there, and what was found.
inline constexpr std::string_view kExpectedHexDigit = "eine Hex-Ziffer";
inline constexpr std::string_view kExpectedOctalDigit = "eine Oktal-Ziffer";
inline constexpr std::string_view kExpectedLeadingOctalDigit = "eine Oktal-Ziffer von 0 bis 3";
inline constexpr std::string_view kExpectedValue = "einen Wert";
inline constexpr std::string_view kExpectedListingEnd = "das Ende des Listings";
// The separator where the line suffix may stand for one too.
std::string expectedSeparator(char separator, std::string_view lineSuffix);
inline constexpr std::string_view kExpectedNul = "den Wert 00, den --nul anhängt";
inline constexpr std::string_view kFoundListingEnd = "das Ende des Listings";
inline constexpr std::string_view kOr = " oder ";
std::string expectedByteCount(std::uint64_t count);
// One character of a listing in quotes, a control or non-ASCII byte as an escape: "G", "\r".
std::string shownCharacter(char c);
// A text of a listing in quotes, as it stands there.
std::string shownText(std::string_view text);
std::string listingFault(std::string_view name, std::uint64_t line, std::uint64_t column,
                         std::string_view expected, std::string_view found);

} // namespace octavel::messages
