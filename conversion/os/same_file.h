#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace octavel {

// Where a name leads in the file system, after all links and other spellings of its path.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    // Terminals, sockets and anonymous pipes are streams, not stored data: reading one while
    // writing it harms nothing. A named FIFO is not among them: read and written by one run,
    // under two names, it would wait on itself for ever.
    bool isStream;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode;
    }
};

std::optional<FileIdentity> identityOfName(const std::string& name);
std::optional<FileIdentity> identityOfDescriptor(int fd);

// Whether writing `target` would overwrite what `source` holds.
bool wouldOverwriteSource(const std::optional<FileIdentity>& source,
                          const std::optional<FileIdentity>& target);

} // namespace octavel
