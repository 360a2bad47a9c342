/*
 * Builds the messages that carry a file name, a system reason or both. The public functions choose
 * the German words, and two helpers put them together, so that quoting and punctuation are the
 * same in each message about a file.
 */
#include "messages.h"

namespace octavel::messages {

namespace {

// "Quell Datei", a.bin and "hat sich während des Lesens geändert" become: Quell Datei "a.bin" hat
// sich während des Lesens geändert. The name goes in unchanged, even if it contains quotes.
std::string fileNamed(std::string_view which, std::string_view name, std::string_view what)
{
    std::string text(which);
    text += " \"";
    text += name;
    text += "\" ";
    text += what;
    return text;
}

// The reason's wording comes from the error code's category, so it need not be German.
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

} // namespace octavel::messages
