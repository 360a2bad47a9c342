#pragma once

#include "conversion/run/conversion_run.h"
#include "conversion/run/resource_table_run.h"
#include "conversion/run/reverse_run.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace octavel::cli {

struct ConvertCommand {
    ConversionRequest request;
    bool quiet = false; // no progress line even on a terminal
};
// A listing read back into its bytes.
struct ReverseCommand {
    ReverseRequest request;
    bool quiet = false;
};
// A bundle's table of many files.
struct ResourceTableCommand {
    ResourceTableRequest request;
    bool quiet = false;
};
struct HelpCommand {};
struct VersionCommand {};
struct UsageError {
    std::string problem;
};

using Command = std::variant<ConvertCommand, ReverseCommand, ResourceTableCommand, HelpCommand,
                             VersionCommand, UsageError>;

// Reads the arguments after the program name.
Command parseCommandLine(std::span<const std::string_view> arguments);

std::string helpText();

} // namespace octavel::cli
