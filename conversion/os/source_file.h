#pragma once

#include "conversion/os/file_descriptor.h"

#include <string>

namespace octavel {

// Opens a file to read its bytes from the start. A directory is refused here, with the
// system's own reason, rather than at the first read. Opening never waits for the writer of a
// pipe; reading does, where it can be cancelled.
Opened<FileDescriptor> openSourceFile(const std::string& name);

} // namespace octavel
