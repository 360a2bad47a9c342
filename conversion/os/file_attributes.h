#pragma once

#include <string>
#include <sys/stat.h>
#include <system_error>

namespace octavel {

// The permission bits a new file takes over from the file it replaces: read, write and execute,
// never setuid, setgid or sticky.
mode_t carriedPermissions(const struct stat& existing);

// Gives the new file `fd` what the file it replaces had, as editors do: its owner and group
// where the process may give them, its read, write and execute bits, never setuid, setgid or
// sticky, and its access control list. `existing` is that file's status, `existingPath` a name
// that leads to it.
std::error_code takeOverAttributes(int fd, const struct stat& existing,
                                   const std::string& existingPath);

} // namespace octavel
