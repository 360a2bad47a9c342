#pragma once

#include <string_view>

namespace octavel {

// The name that command-line users give for standard input or output.
inline constexpr std::string_view kStandardStreamName = "-";

// Whether names are plain file names, or mean what a command line means by them: "-" is
// standard input or output, and /dev/stdout, /dev/fd/N and their kin the process's own
// descriptors, written as the shell opened them.
enum class NameConvention { PlainFiles, CommandLine };

[[nodiscard]] inline bool namesStandardStream(std::string_view name, NameConvention convention)
{
    return convention == NameConvention::CommandLine && name == kStandardStreamName;
}

} // namespace octavel
