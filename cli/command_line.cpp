#include "command_line.h"

#include <charconv>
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

struct NumberOption {
    std::string_view name;
    std::uint64_t SourceRange::*field;
};

constexpr NumberOption kRangeOptions[] = {
    {"--offset", &SourceRange::offset},
    {"--length", &SourceRange::length},
};

std::string quoted(std::string_view text)
{
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

std::optional<std::uint8_t> parseBytePerLine(std::string_view text)
{
    for (const std::uint8_t choice : kBytePerLineChoices) {
        if (text == std::to_string(choice)) {
            return choice;
        }
    }
    return std::nullopt;
}

// Decimal, or hexadecimal after 0x; digits only, so no sign, blank or suffix slips through.
std::variant<std::uint64_t, std::string> parseNumber(std::string_view name, std::string_view text)
{
    int base = 10;
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error == std::errc::result_out_of_range) {
        return "the number " + quoted(text) + " for " + quoted(name) + " is too large";
    }
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        digits.front() == '+' || digits.front() == '-') {
        return quoted(name) + " needs a number of bytes, decimal or 0x hexadecimal, not " +
               quoted(text);
    }
    return value;
}

std::optional<std::size_t> parseAlignment(std::string_view text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > kMaxCArrayAlignment || (value & (value - 1)) != 0) {
        return std::nullopt;
    }
    return value;
}

// What the options of a declaration ask for, before the names are known.
struct DeclarationOptions {
    bool wanted = false;
    std::optional<std::string> name;
    CArrayDeclaration declaration;
    std::vector<std::string_view> given; // --static, --align, --nul
};

std::variant<CArrayDeclaration, std::string> finishDeclaration(DeclarationOptions options,
                                                               std::string_view sourceName)
{
    if (options.name) {
        if (!isCIdentifier(*options.name)) {
            return quoted(*options.name) + " is not a C identifier";
        }
        options.declaration.name = *options.name;
        return options.declaration;
    }
    if (sourceName == "-") {
        return "'--c-array' needs a name when SOURCE is standard input: --c-array=NAME";
    }
    options.declaration.name = cIdentifierFromFileName(sourceName);
    if (!isCIdentifier(options.declaration.name)) {
        return "no C identifier can be made of the name " + quoted(sourceName) +
               "; give one with --c-array=NAME";
    }
    return options.declaration;
}

} // namespace

Command parseCommandLine(std::span<const std::string_view> arguments)
{
    ConvertCommand convert;
    convert.request.dashName = DashName::MeansStandardStream;
    ListingFormat& format = convert.request.format;
    DeclarationOptions declaration;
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
        const auto flag = [&]() -> std::optional<UsageError> {
            if (value) {
                return UsageError{"option " + quoted(name) + " takes no value"};
            }
            return std::nullopt;
        };

        // A declaration's name is optional, so it is only ever given after "=".
        if (name == "--c-array") {
            declaration.wanted = true;
            if (value) {
                declaration.name = std::string(*value);
            }
            continue;
        }
        if (name == "--static" || name == "--nul") {
            if (auto error = flag()) {
                return *error;
            }
            (name == "--static" ? declaration.declaration.isStatic
                                : declaration.declaration.appendNul) = true;
            declaration.given.push_back(name);
            continue;
        }

        const std::optional<std::string_view> text = takeValue();
        if (!text) {
            bool known = name == "--bytes-per-line" || name == "--align" || name == "--line-end";
            for (const TextOption& option : kTextOptions) {
                known = known || name == option.name;
            }
            for (const NumberOption& option : kRangeOptions) {
                known = known || name == option.name;
            }
            return UsageError{known ? "option " + quoted(name) + " needs a value"
                                    : "unknown option " + quoted(argument)};
        }
        if (name == "--bytes-per-line") {
            const std::optional<std::uint8_t> count = parseBytePerLine(*text);
            if (!count) {
                return UsageError{"values per line must be 8, 16 or 32, not " + quoted(*text)};
            }
            format.settings.BytePerLine = *count;
            continue;
        }
        if (name == "--line-end") {
            if (*text != "crlf" && *text != "lf") {
                return UsageError{"line end must be crlf or lf, not " + quoted(*text)};
            }
            format.lineEnd = *text == "lf" ? LineEnd::Lf : LineEnd::CrLf;
            continue;
        }
        if (name == "--align") {
            const std::optional<std::size_t> alignment = parseAlignment(*text);
            if (!alignment) {
                return UsageError{"alignment must be a power of two up to " +
                                  std::to_string(kMaxCArrayAlignment) + ", not " + quoted(*text)};
            }
            declaration.declaration.alignment = *alignment;
            declaration.given.push_back(name);
            continue;
        }
        bool known = false;
        for (const TextOption& option : kTextOptions) {
            if (name == option.name) {
                format.settings.*option.field = std::string(*text);
                known = true;
            }
        }
        for (const NumberOption& option : kRangeOptions) {
            if (name == option.name) {
                auto number = parseNumber(name, *text);
                if (auto* problem = std::get_if<std::string>(&number)) {
                    return UsageError{std::move(*problem)};
                }
                convert.request.range.*option.field = std::get<std::uint64_t>(number);
                known = true;
            }
        }
        if (!known) {
            return UsageError{"unknown option " + quoted(argument)};
        }
    }

    if (names.size() < 2) {
        return UsageError{names.empty() ? "missing SOURCE and TARGET" : "missing TARGET"};
    }
    if (names.size() > 2) {
        return UsageError{"unexpected argument " + quoted(names[2])};
    }
    convert.request.sourceName = std::string(names[0]);
    convert.request.targetName = std::string(names[1]);
    if (!declaration.wanted && !declaration.given.empty()) {
        return UsageError{"option " + quoted(declaration.given.front()) + " needs --c-array"};
    }
    if (declaration.wanted) {
        auto declared = finishDeclaration(std::move(declaration), names[0]);
        if (auto* problem = std::get_if<std::string>(&declared)) {
            return UsageError{std::move(*problem)};
        }
        format.declaration = std::get<CArrayDeclaration>(std::move(declared));
    }
    return convert;
}

std::string helpText()
{
    return R"(Usage: octavel-cli [OPTION]... SOURCE TARGET
Write the bytes of SOURCE into TARGET as a hexadecimal text listing: every byte as
two uppercase hex digits behind a value prefix, comma separated, CR LF line ends.
SOURCE - reads standard input, TARGET - writes standard output. An existing TARGET
is replaced only once the whole listing has been written.

The listing:
  --bytes-per-line N   values on each line: 8, 16 or 32 (default 16)
  --line-prefix TEXT   written at the start of every line (default empty)
  --value-prefix TEXT  written in front of every value (default "0x")
  --line-suffix TEXT   written after the last value of every line but the
                       final one (default ",")
  --line-end crlf|lf   how lines end (default crlf)
  --offset N           list from byte N of SOURCE on (default 0)
  --length N           list at most N bytes
Texts may be empty; a value may also be given as --option=VALUE. N is decimal
or hexadecimal after 0x. A range past the end of SOURCE lists what is there.

A C and C++ declaration around the listing:
  --c-array[=NAME]     const unsigned char NAME[] holding the bytes, and
                       const unsigned long long NAME_len, their count; NAME
                       defaults to SOURCE's file name made an identifier
                       (my-logo.v2.png: my_logo_v2_png, 3d.bin: _3d_bin)
  --static             static storage for both, so that several files of a
                       program can include the text
  --align N            the array's address a multiple of N, a power of two up
                       to 4096; needs C11 or C++11 (alignas), ignored before
  --nul                one 0 byte after the bytes, not counted in NAME_len
An empty SOURCE gives an array of one 0 byte and NAME_len 0.

  -q, --quiet          no progress line (shown on a terminal for long runs)
  -h, --help           show this help and exit
  --version            show the version and exit

Examples:
  octavel-cli logo.png logo.inc        0x89,0x50,0x4E,0x47,... for a C array
  octavel-cli --c-array --line-end lf logo.png logo.h
                                       const unsigned char logo_png[] = {...
  octavel-cli --value-prefix '' --line-suffix '' data.bin data.txt
                                       89,50,4E,47,... a plain listing

Ctrl-C (SIGINT), SIGTERM or SIGHUP cancels a run and leaves TARGET as it was;
the program then ends by that signal (a shell shows 130, 143 or 129).

Exit status: 0 done, 1 refused or failed, 2 wrong usage.
)";
}

} // namespace octavel::cli
