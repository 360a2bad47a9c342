#pragma once

#include "conversion/os/file_descriptor.h"
#include "conversion/os/same_file.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace octavel {

// Opens a file to read its bytes from the start. A directory is refused here, with the
// system's own reason, rather than at the first read. Opening never waits for the writer of a
// pipe; reading does, where it can be cancelled.
Opened<FileDescriptor> openSourceFile(const std::string& name);

// A file's size and where it lies, taken without reading it, for a table of files whose bytes
// are read elsewhere. Only a regular file has a size that says what it holds: anything else,
// through links too, is refused.
struct MeasuredFile {
    std::uint64_t size = 0;
    FileIdentity identity{};
};
Opened<MeasuredFile> measureRegularFile(const std::string& name);

// Why a name cannot be measured, where the system has no reason of its own.
enum class SourceError {
    NotRegular = 1,
};
std::error_code make_error_code(SourceError error);

} // namespace octavel

template <> struct std::is_error_code_enum<octavel::SourceError> : std::true_type {
};
