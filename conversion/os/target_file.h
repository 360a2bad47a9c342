#pragma once

#include "conversion/os/file_descriptor.h"
#include "conversion/os/same_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace octavel {

// The file a listing goes to. A regular file, new or existing, is written into a new file
// beside it that has no name (or, where the file system cannot make one, a hidden temporary
// name) and put over it only by commit(), so a failed run, or a process that dies, leaves an
// existing target exactly as it was. A hidden name that a process killed at the wrong moment
// leaves behind is removed by the next run that replaces the target. The new file keeps the old
// one's owner and group where the process may set them, and its read, write and execute bits; other
// hard links to the old file keep the old content. Devices, pipes and terminals cannot be replaced
// that way and are written in place. Through a symbolic link the file the link leads to is replaced
// and the link stays.
class TargetFile {
public:
    // A FIFO without a reader is waited for, until `cancel` is set. `spared` is a file that no
    // clearing up beside the target may remove: the run's own source.
    static Opened<TargetFile> open(const std::string& name, const CancelFlag* cancel = nullptr,
                                   const std::optional<FileIdentity>& spared = std::nullopt);
    // One of the process's own descriptors, written in place as the shell opened it (appended
    // to after `>>`), with a description of its own where one can be had.
    static TargetFile throughDescriptor(int fd);

    TargetFile(TargetFile&& other) noexcept;
    TargetFile& operator=(TargetFile&&) = delete;
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;
    // Without a commit the new file is dropped.
    ~TargetFile();

    // Where the listing is written.
    [[nodiscard]] int descriptor() const { return fd_.get(); }
    // Whether the listing is to replace a file that holds data, and so is synced before.
    [[nodiscard]] bool replacesData() const { return replacesData_; }
    // Whether what is written goes straight to the target, as into a pipe, so that a failed or
    // cancelled run leaves part of the listing there.
    [[nodiscard]] bool writesInPlace() const { return baseName_.empty(); }

    // Makes the written listing the target, on the disk before it replaces a file that held
    // data. Fails when `cancel` is set before the listing takes the name, or when the last
    // writes, the naming or the rename fail, and then nothing has changed. Into a stream, a
    // cancel before the close wins too, though all may be there already.
    std::error_code commit(const CancelFlag* cancel = nullptr);
    // commit() in two steps, for a run of two targets that replaces both or neither: all that
    // can fail, a new target's hidden name too, and then the rename alone.
    std::error_code prepareCommit(const CancelFlag* cancel);
    std::error_code finishCommit();
    // finishCommit() for the first of two targets, which undoCommit() can still take back if
    // the second fails: the old file is swapped out under the hidden name rather than replaced,
    // and goes with keepCommit(). Where the file system cannot swap two names, the rename
    // stands.
    std::error_code finishCommitUndoably();
    void undoCommit();
    void keepCommit();

    // Whether the file under the target's name is a regular file of exactly `text`, which a
    // commit would only give a new time. False for a target written in place.
    [[nodiscard]] bool holdsAlready(std::string_view text) const;

    // Whether the two would replace one file, so that the one committed last would win.
    [[nodiscard]] bool replacesTheSameFileAs(const TargetFile& other) const;

private:
    // Where a file is to be replaced: the folder, held open, its name there, and the file that
    // clearing up beside it must spare.
    struct Location {
        FileDescriptor folder;
        std::string baseName;
        std::optional<FileIdentity> spared;
    };

    TargetFile(FileDescriptor fd, FileDescriptor folder, std::string baseName,
               std::string temporaryName);

    static Opened<TargetFile> inPlace(const std::string& name, mode_t type,
                                      const CancelFlag* cancel);
    static Opened<Location> locate(const std::string& name);
    [[nodiscard]] static bool replacedMeanwhile(const Location& location,
                                                const struct stat& target);
    // Whether the rename at the end will be allowed; `named` is then the file under the name.
    static std::error_code checkReplaceable(const Location& location, const struct stat& target,
                                            struct stat& named);
    static Opened<TargetFile> replacing(Location location, const struct stat* existing);
    // Gives the file that has no name this one in the folder; false with errno set where that
    // fails.
    [[nodiscard]] bool linkTo(const std::string& name) const;
    [[nodiscard]] std::error_code giveTemporaryName();
    // Everything before the rename: on the disk where `existing` held data, a hidden name,
    // closed.
    std::error_code readyToRename(const CancelFlag* cancel, const struct stat* existing);

    FileDescriptor fd_;
    // The same open file, holding the owner's lock on a new file until it has no hidden name.
    FileDescriptor ownersLock_;
    // The folder the target was found in, held from the start: every later step works in it,
    // whatever becomes of the names that led there.
    FileDescriptor folder_;
    std::string baseName_;      // the target's name in the folder; empty when written in place
    std::string temporaryName_; // the new file's name until the rename; empty while it has none
    bool replacesData_ = false;
    // What undoCommit() does: swap the old file back, or remove a target that was new.
    enum class Undo { Nothing, SwapBack, Remove };
    Undo undo_ = Undo::Nothing;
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
