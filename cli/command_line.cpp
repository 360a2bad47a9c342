#include "command_line.h"

#include <optional>
#include <vector>

namespace octavel::cli {

namespace {

struct TextOption {
    std::string_view name;
    std::string ListingSettings::*field;
};

constexpr TextOption kTextOptions[] = {
    {"--line-prefix", &ListingSettings::ZeilenPrefix},
    {"--value-prefix", &ListingSettings::WertePrefix},
    {"--line-suffix", &ListingSettings::LastPrefix},
};
constexpr std::string_view kBytesPerLine = "--bytes-per-line";

std::optional<std::uint8_t> parseBytePerLine(std::string_view text)
{
    for (const std::uint8_t choice : kBytePerLineChoices) {
        if (text == std::to_string(choice)) {
            return choice;
        }
    }
    return std::nullopt;
}

} // namespace

Command parseCommandLine(std::span<const std::string_view> arguments)
{
    ConvertCommand convert{{}, {}, startupSettings()};
    std::vector<std::string_view> names;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            names.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            return HelpCommand{};
        }
        if (argument == "--version") {
            return VersionCommand{};
        }
        if (argument == "--quiet" || argument == "-q") {
            convert.quiet = true;
            continue;
        }

        // Values come as the next argument or after "=", and may be empty or start with "-".
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        }
        const auto takeValue = [&]() -> std::optional<std::string_view> {
            if (value) {
                return value;
            }
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            return std::nullopt;
        };

        if (name == kBytesPerLine) {
            const std::optional<std::string_view> text = takeValue();
            if (!text) {
                return UsageError{"option '" + std::string(name) + "' needs a value"};
            }
            const std::optional<std::uint8_t> count = parseBytePerLine(*text);
            if (!count) {
                return UsageError{"values per line must be 8, 16 or 32, not '" +
                                  std::string(*text) + "'"};
            }
            convert.settings.BytePerLine = *count;
            continue;
        }
        bool known = false;
        for (const TextOption& option : kTextOptions) {
            if (name == option.name) {
                const std::optional<std::string_view> text = takeValue();
                if (!text) {
                    return UsageError{"option '" + std::string(name) + "' needs a value"};
                }
                convert.settings.*option.field = std::string(*text);
                known = true;
            }
        }
        if (!known) {
            return UsageError{"unknown option '" + std::string(argument) + "'"};
        }
    }

    if (names.size() < 2) {
        return UsageError{names.empty() ? "missing SOURCE and TARGET" : "missing TARGET"};
    }
    if (names.size() > 2) {
        return UsageError{"unexpected argument '" + std::string(names[2]) + "'"};
    }
    convert.sourceName = std::string(names[0]);
    convert.targetName = std::string(names[1]);
    return convert;
}

std::string helpText()
{
    return R"(Usage: octavel-cli [OPTION]... SOURCE TARGET
Write the bytes of SOURCE into TARGET as a hexadecimal text listing: every byte as
two uppercase hex digits behind a value prefix, comma separated, CR LF line ends.
SOURCE - reads standard input, TARGET - writes standard output. An existing TARGET
is replaced only once the whole listing has been written.

Options:
  --bytes-per-line N   values on each line: 8, 16 or 32 (default 16)
  --line-prefix TEXT   written at the start of every line (default empty)
  --value-prefix TEXT  written in front of every value (default "0x")
  --line-suffix TEXT   written after the last value of every line but the
                       final one (default ",")
  -q, --quiet          no progress line (shown on a terminal for long runs)
  -h, --help           show this help and exit
  --version            show the version and exit
Texts may be empty; a value may also be given as --option=TEXT.

Examples:
  octavel-cli logo.png logo.inc        0x89,0x50,0x4E,0x47,... for a C array
  octavel-cli --value-prefix '' --line-suffix '' data.bin data.txt
                                       89,50,4E,47,... a plain listing

Ctrl-C (SIGINT), SIGTERM or SIGHUP cancels a run and leaves TARGET as it was;
the program then ends by that signal (a shell shows 130, 143 or 129).

Exit status: 0 done, 1 refused or failed, 2 wrong usage.
)";
}

} // namespace octavel::cli
