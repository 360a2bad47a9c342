#pragma once

#include "conversion/conversion_run.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace octavel::cli {

struct ConvertCommand {
    ConversionRequest request;
    bool quiet = false; // no progress line even on a terminal
    // Set when the request's source is a listing to be read back into its bytes.
    std::optional<ListingReading> reverse;
};
struct HelpCommand {};
struct VersionCommand {};
struct UsageError {
    std::string problem;
};

using Command = std::variant<ConvertCommand, HelpCommand, VersionCommand, UsageError>;

// Reads the arguments after the program name.
Command parseCommandLine(std::span<const std::string_view> arguments);

std::string helpText();

} // namespace octavel::cli
