#include "conversion/base/messages.h"

#include "conversion/base/hex_digits.h"

namespace octavel::messages {

namespace {

std::string fileNamed(std::string_view which, std::string_view name, std::string_view what)
{
    std::string text(which);
    text += " \"";
    text += name;
    text += "\" ";
    text += what;
    return text;
}

std::string fileFailure(std::string_view which, std::string_view name, std::string_view what,
                        const std::error_code& reason)
{
    return fileNamed(which, name, what) + ": " + reason.message();
}

} // namespace

std::string sourceNotOpened(std::string_view name, const std::error_code& reason)
{
    return fileFailure("Quell Datei", name, "kann nicht geöffnet werden", reason);
}

std::string sourceNotRead(std::string_view name, const std::error_code& reason)
{
    return fileFailure("Quell Datei", name, "kann nicht gelesen werden", reason);
}

std::string sourceChanged(std::string_view name)
{
    return fileNamed("Quell Datei", name, "hat sich während des Lesens geändert");
}

std::string sourceTooLarge(std::string_view name, std::string_view countName,
                           std::string_view typeName, std::uint64_t maxBytes)
{
    std::string what = "ist zu groß für ";
    what.append(countName).append(" vom Typ ").append(typeName);
    return fileNamed("Quell Datei", name, what) + ": höchstens " + std::to_string(maxBytes) +
           " Bytes";
}

std::string targetNotCreated(std::string_view name, const std::error_code& reason)
{
    return fileFailure("Ziel Datei", name, "kann nicht angelegt werden", reason);
}

std::string targetNotWritten(std::string_view name, const std::error_code& reason)
{
    return fileFailure("Ziel Datei", name, "kann nicht geschrieben werden", reason);
}

std::string standardOutputNotWritten(const std::error_code& reason)
{
    return "Standardausgabe kann nicht geschrieben werden: " + reason.message();
}

std::string expectedSeparator(char separator, std::string_view lineSuffix)
{
    std::string text = shownCharacter(separator);
    if (!lineSuffix.empty() && lineSuffix != std::string_view(&separator, 1)) {
        text += ", " + shownText(lineSuffix);
    }
    return text + " oder ein Zeilenende";
}

std::string expectedByteCount(std::uint64_t count)
{
    return "die Zahl der Bytes, " + std::to_string(count);
}

std::string shownCharacter(char c)
{
    switch (c) {
    case '\r':
        return "CR";
    case '\n':
        return "LF";
    case '\t':
        return "TAB";
    default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
        return std::string("das Byte 0x") + hex::kDigits[byte >> 4] + hex::kDigits[byte & 15];
    }
    return std::string(1, '"') + c + '"';
}

std::string shownText(std::string_view text)
{
    std::string shown(1, '"');
    shown.append(text).push_back('"');
    return shown;
}

std::string listingFault(std::string_view name, std::uint64_t line, std::uint64_t column,
                         std::string_view expected, std::string_view found)
{
    std::string text = fileNamed("Listing", name, "");
    text.pop_back();
    text += ", Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column);
    text += ": erwartet ";
    text += expected;
    text += ", gefunden ";
    text += found;
    return text;
}

} // namespace octavel::messages
