#include "users_language.h"

#include "conversion/base/translation.h"

#include <array>
#include <clocale>
#include <cstdlib>
#include <libintl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace octavel::cli {

namespace {

constexpr const char* kTextDomain = OCTAVEL_TEXT_DOMAIN;

// Whether the locale of messages, as the environment names it, may have words of its own: C,
// POSIX and C.UTF-8 are English, unless LANGUAGE asks for others.
bool messagesHaveALanguage()
{
    if (const char* language = std::getenv("LANGUAGE"); language != nullptr && *language != '\0') {
        return true;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            const std::string_view name(value);
            return name != "C" && name != "POSIX" && !name.starts_with("C.");
        }
    }
    return false;
}

// The catalogues lie where they lie to the program, so that an installed Octavel finds its own
// wherever it was installed, and the build tree its own too.
std::string catalogueFolder()
{
    std::array<char, 4096> program{};
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= program.size()) {
        return OCTAVEL_LOCALE_DIR;
    }
    std::string folder(program.data(), static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder + OCTAVEL_LOCALE_DIR_FROM_PROGRAM;
}

// The language that a catalogue's header names, or none where gettext found no catalogue and
// handed the empty text back.
std::string catalogueLanguage(std::string_view header)
{
    constexpr std::string_view kField = "Language: ";
    const std::size_t at = header.find(kField);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = header.substr(at + kField.size());
    return std::string(rest.substr(0, rest.find('\n')));
}

// Whether LANGUAGE names English before `language`: gettext passes over English, which has no
// catalogue, to the next language that has one, though English is what was asked for.
bool asksForEnglishBefore(std::string_view language)
{
    const char* list = std::getenv("LANGUAGE");
    std::string_view rest = list == nullptr ? "" : list;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
        const auto names = [entry](std::string_view wanted) {
            return entry.starts_with(wanted) &&
                   (entry.size() == wanted.size() ||
                    std::string_view("_.@").find(entry[wanted.size()]) != std::string_view::npos);
        };
        if (names(language)) {
            return false;
        }
        if (names("en")) {
            return true;
        }
    }
    return false;
}

const char* fromCatalogue(const char* english)
{
    return ::dgettext(kTextDomain, english);
}

} // namespace

void speakTheUsersLanguage()
{
    // Only for a language of its own: loading a locale costs a short run a tenth of its time.
    if (!messagesHaveALanguage()) {
        return;
    }
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    ::bindtextdomain(kTextDomain, catalogueFolder().c_str());
    // The system's reasons must speak the language of the catalogue found, not one that
    // gettext would pick for them alone, further down LANGUAGE or where none of ours is.
    const std::string language = catalogueLanguage(::dgettext(kTextDomain, ""));
    if (language.empty() || asksForEnglishBefore(language)) {
        std::setlocale(LC_MESSAGES, "C");
        return;
    }
    ::setenv("LANGUAGE", language.c_str(), 1);
    useTranslation(fromCatalogue);
}

} // namespace octavel::cli
