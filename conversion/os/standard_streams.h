#pragma once

#include <string_view>

namespace octavel {

// The name that command-line users give for standard input or output.
inline constexpr std::string_view kStandardStreamName = "-";

// Whether the name "-" is a file of that name or the process's standard input and output,
// as command-line users expect.
enum class DashName { IsFileName, MeansStandardStream };

[[nodiscard]] inline bool namesStandardStream(std::string_view name, DashName dashName)
{
    return dashName == DashName::MeansStandardStream && name == kStandardStreamName;
}

} // namespace octavel
