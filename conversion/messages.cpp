#include "messages.h"

namespace octavel::messages {

namespace {

std::string fileFailure(std::string_view which, std::string_view name, std::string_view what,
                        const std::error_code& reason)
{
    std::string text(which);
    text += " \"";
    text += name;
    text += "\" ";
    text += what;
    text += ": ";
    text += reason.message();
    return text;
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

std::string targetNotCreated(std::string_view name, const std::error_code& reason)
{
    return fileFailure("Ziel Datei", name, "kann nicht angelegt werden", reason);
}

std::string targetNotWritten(std::string_view name, const std::error_code& reason)
{
    return fileFailure("Ziel Datei", name, "kann nicht geschrieben werden", reason);
}

} // namespace octavel::messages
