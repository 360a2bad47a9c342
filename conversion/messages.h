/*
 * Offers the fixed texts as constants and declares functions for those that need a file name or a
 * system reason. The constants view string literals, so they stay valid for the whole run. The
 * functions return strings of their own, which do not depend on the name passed in.
 */
#pragma once

#include <string>
#include <string_view>
#include <system_error>

// The texts Octavel shows its users. They are German by design and must stay letter for letter.
namespace octavel::messages {

inline constexpr std::string_view kNoSource = "Keine Quell Datei angegeben";
inline constexpr std::string_view kNoTarget = "Keine Ziel Datei angegeben";
inline constexpr std::string_view kSameFile = "Quell und Ziel Datei identisch";
inline constexpr std::string_view kDone = "Fertig!";
inline constexpr std::string_view kTargetExists = "File ist schon vorhanden";
inline constexpr std::string_view kCancelled = "Abgebrochen: Ziel Datei nicht geschrieben";
// As a constant it needs no allocation, which matters once memory has run out.
inline constexpr std::string_view kOutOfMemory =
    "Nicht genug Speicher: Ziel Datei nicht geschrieben";
inline constexpr std::string_view kNoThread = "Kein Thread startbar: Ziel Datei nicht geschrieben";

std::string sourceNotOpened(std::string_view name, const std::error_code& reason);
std::string sourceNotRead(std::string_view name, const std::error_code& reason);
// Takes no error code, since its text already states the whole reason.
std::string sourceChanged(std::string_view name);
std::string targetNotCreated(std::string_view name, const std::error_code& reason);
std::string targetNotWritten(std::string_view name, const std::error_code& reason);
std::string standardOutputNotWritten(const std::error_code& reason);

} // namespace octavel::messages
