#pragma once

#include "file_descriptor.h"

#include <string>
#include <sys/stat.h>
#include <system_error>

namespace octavel {

// The file a listing goes to. A regular file, new or existing, is written into a new file
// beside it that has no name (or, where the file system cannot make one, a hidden temporary
// name) and put over it only by commit(), so a failed run, or a process that dies, leaves an
// existing target exactly as it was and nothing beside it. The new file keeps the old one's
// owner and group where the process may set them, and its read, write and execute bits;
// other hard links to the old file keep the old content. Devices, pipes and terminals cannot
// be replaced that way and are written in place. Through a symbolic link, or a name such as
// /dev/stdout, the file the link leads to is replaced and the link stays.
class TargetFile {
public:
    // A FIFO without a reader is waited for, until `cancel` is set.
    static Opened<TargetFile> open(const std::string& name, const CancelFlag* cancel = nullptr);
    static TargetFile standardOutput();

    TargetFile(TargetFile&& other) noexcept;
    TargetFile& operator=(TargetFile&&) = delete;
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;
    // Without a commit the new file is dropped.
    ~TargetFile();

    // Where the listing is written.
    [[nodiscard]] int descriptor() const { return fd_.get(); }
    // Whether the listing is to replace an existing file, and so is synced before.
    [[nodiscard]] bool replacesAFile() const { return replacesAFile_; }

    // Makes the written listing the target, on the disk before it replaces an existing file.
    // Fails when the last writes, the naming or the rename fail, and then nothing has changed.
    std::error_code commit();

private:
    TargetFile(FileDescriptor fd, FileDescriptor folder, std::string baseName,
               std::string temporaryName);

    static Opened<TargetFile> replacing(FileDescriptor folder, std::string baseName,
                                        const struct stat* existing);
    // Gives the file that has no name this one in the folder; false with errno set where that
    // fails.
    [[nodiscard]] bool linkTo(const std::string& name) const;
    [[nodiscard]] std::error_code giveTemporaryName();

    FileDescriptor fd_;
    // The folder the target was found in, held from the start: every later step works in it,
    // whatever becomes of the names that led there.
    FileDescriptor folder_;
    std::string baseName_;      // the target's name in the folder; empty when written in place
    std::string temporaryName_; // the new file's name until the rename; empty while it has none
    bool replacesAFile_ = false;
};

// Why a name cannot be a target, where the system has no reason of its own.
enum class TargetError {
    // The name leads to a file, such as a deleted one held open, that no name in a folder
    // leads to: it cannot be replaced.
    WithoutName = 1,
    // A socket takes no file written into it.
    Socket,
};
std::error_code make_error_code(TargetError error);

} // namespace octavel

template <> struct std::is_error_code_enum<octavel::TargetError> : std::true_type {
};
