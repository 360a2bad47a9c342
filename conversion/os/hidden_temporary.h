#pragma once

#include "conversion/os/file_descriptor.h"
#include "conversion/os/same_file.h"

#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace octavel {

// The hidden names a new listing may stand under beside its target, ".NAME.octavel-XXXXXXXX",
// before it takes the target's name. The run that makes such a file holds a lock on it from
// before the file has the name until the name is gone, so a file under such a name that nobody
// holds is what a run that died left behind.

// Tries fresh hidden names beside `baseName` until `attempt` takes one: it returns false with
// errno EEXIST for a name that is taken. `name` is the one taken, empty on failure.
std::error_code tryHiddenNames(const std::string& baseName, std::string& name,
                               const std::function<bool(const std::string&)>& attempt);

// Makes a new hidden file beside `baseName` in `folder`, locked as its owner's.
Opened<FileDescriptor> createHiddenFile(int folder, const std::string& baseName, mode_t mode,
                                        std::string& name);

// Takes the owner's lock on the new file `fd`, before it gets a hidden name. False where
// another process holds it. A file system without locks leaves the file unlocked, and then
// nobody can take the lock and remove it; one that refuses a lock only for a moment (NFS's
// ENOLCK) could let another run remove a live run's file, which then fails at its rename and
// leaves the old target as it was.
[[nodiscard]] bool lockAsOwner(int fd);

// Removes the hidden files beside `baseName` in `folder` that no live run holds, but never
// the file `spared` (the run's own source, which may have such a name).
void removeAbandonedHiddenFiles(int folder, const std::string& baseName,
                                const std::optional<FileIdentity>& spared);

} // namespace octavel
