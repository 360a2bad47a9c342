#include "conversion/os/target_file.h"

#include "conversion/base/translation.h"
#include "conversion/os/descriptor_names.h"
#include "conversion/os/file_attributes.h"
#include "conversion/os/hidden_temporary.h"
#include "conversion/os/symbolic_links.h"
#include "conversion/os/terminal_devices.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace octavel {

namespace {

constexpr auto kReaderWait = std::chrono::milliseconds(50);
// A new target: the umask decides, as for any file the user creates.
constexpr mode_t kNewFileMode = 0666;
constexpr int kReplacedMeanwhileAttempts = 10;

// Whether the caller handed `fd` down open for writing. One the process opened itself, such as
// the source's, closes on exec; a pipe's read end, reopened for writing, would take the listing
// into the pipe the source may be.
bool handedDownForWriting(int fd)
{
    const int descriptorFlags = ::fcntl(fd, F_GETFD);
    const int statusFlags = ::fcntl(fd, F_GETFL);
    const int access = statusFlags & O_ACCMODE;
    return descriptorFlags >= 0 && statusFlags >= 0 && (descriptorFlags & FD_CLOEXEC) == 0 &&
           (statusFlags & O_PATH) == 0 && (access == O_WRONLY || access == O_RDWR);
}

bool fileSystemHasNoUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Opens a device, terminal or FIFO for writing. Opening a FIFO would wait for a reader without
// end, so it is tried again and again instead, until a reader comes or the run is cancelled;
// ENXIO means "no reader yet" only for a FIFO. The descriptor is our own and stays
// non-blocking, so that a reader who never reads cannot hold a write beyond a cancel.
Opened<FileDescriptor> openInPlace(const std::string& name, mode_t type, const CancelFlag* cancel)
{
    for (;;) {
        FileDescriptor fd(::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                          FileDescriptor::Ownership::Owned);
        if (fd.isOpen()) {
            return {std::move(fd), {}};
        }
        if (errno != ENXIO || !S_ISFIFO(type)) {
            return {{}, lastSystemError()};
        }
        if (const std::error_code error = cancelError(cancel)) {
            return {{}, error};
        }
        std::this_thread::sleep_for(kReaderWait);
    }
}

class TargetErrorCategory final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "octavel target"; }
    [[nodiscard]] std::string message(int error) const override
    {
        switch (static_cast<TargetError>(error)) {
        case TargetError::WithoutName:
            return translated("File has no name");
        case TargetError::Socket:
            return translated("File is a socket");
        }
        return translated("Unknown error");
    }
};

} // namespace

std::error_code make_error_code(TargetError error)
{
    static const TargetErrorCategory category;
    return {static_cast<int>(error), category};
}

TargetFile::TargetFile(FileDescriptor fd, FileDescriptor folder, std::string baseName,
                       std::string temporaryName)
    : fd_(std::move(fd)), folder_(std::move(folder)), baseName_(std::move(baseName)),
      temporaryName_(std::move(temporaryName))
{
}

TargetFile::TargetFile(TargetFile&& other) noexcept
    : fd_(std::move(other.fd_)), ownersLock_(std::move(other.ownersLock_)),
      folder_(std::move(other.folder_)), baseName_(std::exchange(other.baseName_, {})),
      temporaryName_(std::exchange(other.temporaryName_, {})), replacesData_(other.replacesData_)
{
}

TargetFile::~TargetFile()
{
    fd_.close();
    // Removed while still locked, so that no other run takes it for abandoned before.
    if (!temporaryName_.empty()) {
        ::unlinkat(folder_.get(), temporaryName_.c_str(), 0);
    }
}

// The steps, in an order that matters: what cannot be replaced is written in place; the rest
// is replaced under the name of the file itself, in the folder it was found in, once checked
// that the rename at the end will be allowed.
Opened<TargetFile> TargetFile::open(const std::string& name, const CancelFlag* cancel,
                                    const std::optional<FileIdentity>& spared)
{
    for (int attempt = 1;; ++attempt) {
        // stat() follows links as opening does, the links of /dev/fd and /proc/self/fd
        // included, whose texts ("pipe:[N]", "... (deleted)") are no names to create files by.
        struct stat status {};
        const bool exists = ::stat(name.c_str(), &status) == 0;
        if (!exists && errno != ENOENT) {
            return {{}, lastSystemError()};
        }
        if (exists && !S_ISREG(status.st_mode)) {
            return inPlace(name, status.st_mode, cancel);
        }
        Opened<Location> location = locate(name);
        if (!location.file) {
            return {{}, location.error};
        }
        location.file->spared = spared;
        if (!exists) {
            return replacing(std::move(*location.file), nullptr);
        }
        struct stat named {};
        const std::error_code error = checkReplaceable(*location.file, status, named);
        // Another run may have just put its own listing under the name: the new file counts.
        if (error == TargetError::WithoutName && attempt < kReplacedMeanwhileAttempts &&
            replacedMeanwhile(*location.file, status)) {
            continue;
        }
        if (error) {
            return {{}, error};
        }
        return replacing(std::move(*location.file), &named);
    }
}

bool TargetFile::replacedMeanwhile(const Location& location, const struct stat& target)
{
    struct stat named {};
    return ::fstatat(location.folder.get(), location.baseName.c_str(), &named,
                     AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(named.st_mode) &&
           (named.st_dev != target.st_dev || named.st_ino != target.st_ino);
}

Opened<TargetFile> TargetFile::inPlace(const std::string& name, mode_t type,
                                       const CancelFlag* cancel)
{
    if (S_ISDIR(type)) {
        return {{}, std::make_error_code(std::errc::is_a_directory)};
    }
    if (S_ISSOCK(type)) {
        return {{}, TargetError::Socket};
    }
    Opened<FileDescriptor> device = openInPlace(name, type, cancel);
    if (!device.file) {
        return {{}, device.error};
    }
    return {TargetFile(std::move(*device.file), {}, {}, {}), {}};
}

Opened<TargetFile::Location> TargetFile::locate(const std::string& name)
{
    std::string path = name;
    if (const std::error_code error = followLinks(path)) {
        return {{}, error};
    }
    FileDescriptor folder(::open(directoryOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC),
                          FileDescriptor::Ownership::Owned);
    if (!folder.isOpen()) {
        return {{}, lastSystemError()};
    }
    return {Location{std::move(folder), baseNameOf(path), std::nullopt}, {}};
}

std::error_code TargetFile::checkReplaceable(const Location& location, const struct stat& target,
                                             struct stat& named)
{
    const int folder = location.folder.get();
    const char* baseName = location.baseName.c_str();
    // Only if that name in that folder still leads to the file the name led to.
    if (::fstatat(folder, baseName, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != target.st_dev || named.st_ino != target.st_ino) {
        return TargetError::WithoutName;
    }
    // A rename would replace a file the user may not write; refuse as writing in place would.
    if (::faccessat(folder, baseName, W_OK, AT_EACCESS) != 0) {
        return lastSystemError();
    }
    // What would let the rename fail only after the whole listing: a file mounted over the
    // name, or a sticky folder that keeps other users' files from being replaced.
    struct statx mount {};
    if (::statx(folder, baseName, AT_SYMLINK_NOFOLLOW, STATX_INO, &mount) == 0 &&
        (mount.stx_attributes & mount.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return std::make_error_code(std::errc::device_or_resource_busy);
    }
    struct stat folderStatus {};
    if (::fstat(folder, &folderStatus) != 0) {
        return lastSystemError();
    }
    const uid_t user = ::geteuid();
    if ((folderStatus.st_mode & S_ISVTX) != 0 && user != 0 && named.st_uid != user &&
        folderStatus.st_uid != user) {
        return std::make_error_code(std::errc::operation_not_permitted);
    }
    return {};
}

Opened<TargetFile> TargetFile::replacing(Location location, const struct stat* existing)
{
    const int folder = location.folder.get();
    // What an earlier run that died left here would take room this listing may need.
    removeAbandonedHiddenFiles(folder, location.baseName, location.spared);
    // Never wider than the final mode, even for a moment; the umask may narrow it until the
    // mode is set below.
    const mode_t mode = existing ? carriedPermissions(*existing) : kNewFileMode;
    // Without /proc, only a process that may read any file can name a file that has none;
    // found out only at the end, that would throw the whole listing away.
    FileDescriptor file;
    if (::access("/proc/self/fd", X_OK) == 0) {
        file = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode),
                              FileDescriptor::Ownership::Owned);
        if (!file.isOpen() && !fileSystemHasNoUnnamedFiles(errno)) {
            return {{}, lastSystemError()};
        }
        // Nobody else can see it yet.
        if (file.isOpen()) {
            static_cast<void>(lockAsOwner(file.get()));
        }
    }
    std::string temporaryName;
    if (!file.isOpen()) {
        Opened<FileDescriptor> hidden =
            createHiddenFile(folder, location.baseName, mode, temporaryName);
        if (!hidden.file) {
            return {{}, hidden.error};
        }
        file = std::move(*hidden.file);
    }
    TargetFile target(std::move(file), std::move(location.folder), std::move(location.baseName),
                      std::move(temporaryName));
    // The lock lives with the open file, which the named file's early close must not end.
    target.ownersLock_ = FileDescriptor(::fcntl(target.fd_.get(), F_DUPFD_CLOEXEC, 0),
                                        FileDescriptor::Ownership::Owned);
    if (!target.ownersLock_.isOpen()) {
        return {{}, lastSystemError()};
    }
    target.replacesData_ = existing != nullptr && existing->st_size > 0;
    if (existing) {
        const std::string existingPath =
            descriptorPath(target.folder_.get()) + "/" + target.baseName_;
        if (const std::error_code error =
                takeOverAttributes(target.fd_.get(), *existing, existingPath)) {
            return {{}, error};
        }
    }
    return {std::move(target), {}};
}

TargetFile TargetFile::throughDescriptor(int fd)
{
    // The descriptor's open file description is shared with the shell and the other programs
    // of a pipeline, so its flags are never changed. A pipe or terminal is opened afresh
    // through /proc instead, for a description of our own that may be non-blocking; a socket
    // is written with send(MSG_DONTWAIT). Anything else is written as it is, blocking, and so
    // a file opened for appending is appended to, and one that cannot be written fails the
    // first write. Not the master side of a pseudo-terminal, whose every opening makes a new
    // terminal.
    struct stat status {};
    if (handedDownForWriting(fd) && ::fstat(fd, &status) == 0 &&
        (S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && ::isatty(fd) &&
                                      status.st_rdev != pseudoTerminalMultiplexorDevice()))) {
        const std::string self = descriptorPath(fd);
        FileDescriptor own(::open(self.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                           FileDescriptor::Ownership::Owned);
        if (own.isOpen()) {
            return {std::move(own), {}, {}, {}};
        }
    }
    return {FileDescriptor(fd, FileDescriptor::Ownership::Borrowed), {}, {}, {}};
}

bool TargetFile::linkTo(const std::string& name) const
{
    const std::string self = descriptorPath(fd_.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // Without /proc, only a process that may read any file can name a descriptor.
    return errno == ENOENT &&
           ::linkat(fd_.get(), "", folder_.get(), name.c_str(), AT_EMPTY_PATH) == 0;
}

std::error_code TargetFile::giveTemporaryName()
{
    return tryHiddenNames(baseName_, temporaryName_,
                          [this](const std::string& name) { return linkTo(name); });
}

std::error_code TargetFile::commit(const CancelFlag* cancel)
{
    // Until the listing takes the name, or a stream is closed, a cancel wins: the user asked
    // for the end, and a loop in the shell must see it.
    if (const std::error_code error = cancelError(cancel)) {
        return error;
    }
    if (writesInPlace()) {
        return fd_.close();
    }
    struct stat existing {};
    const auto findOld = [this, &existing] {
        return ::fstatat(folder_.get(), baseName_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    };
    bool replaces = findOld();
    // A new target takes its name at once, and no hidden name can be left behind.
    if (temporaryName_.empty() && !replaces) {
        if (linkTo(baseName_)) {
            if (const std::error_code error = fd_.close()) {
                ::unlinkat(folder_.get(), baseName_.c_str(), 0);
                return error;
            }
            return {};
        }
        // The name came meanwhile: it is replaced as any other.
        replaces = errno == EEXIST && findOld();
    }
    if (const std::error_code error = readyToRename(cancel, replaces ? &existing : nullptr)) {
        return error;
    }
    return finishCommit();
}

std::error_code TargetFile::prepareCommit(const CancelFlag* cancel)
{
    if (const std::error_code error = cancelError(cancel)) {
        return error;
    }
    if (writesInPlace()) {
        return fd_.close();
    }
    struct stat existing {};
    const bool replaces =
        ::fstatat(folder_.get(), baseName_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    return readyToRename(cancel, replaces ? &existing : nullptr);
}

std::error_code TargetFile::readyToRename(const CancelFlag* cancel, const struct stat* existing)
{
    // Otherwise a power cut soon after the rename could leave an empty or partial file under
    // the name the old file had; an old file that held nothing has nothing to lose.
    if (existing != nullptr && existing->st_size > 0 && ::fdatasync(fd_.get()) != 0) {
        return lastSystemError();
    }
    // The sync may have taken seconds.
    if (const std::error_code error = cancelError(cancel)) {
        return error;
    }
    // A file without a name gets a hidden one first, as linkat cannot replace a file and rename
    // can. Then it is closed, for the last errors of its writes; the owner's lock stays.
    if (temporaryName_.empty()) {
        if (const std::error_code error = giveTemporaryName()) {
            return error;
        }
    }
    if (const std::error_code error = fd_.close()) {
        return error;
    }
    // Naming and closing may take long too, on a file system that writes the data at the close.
    return cancelError(cancel);
}

std::error_code TargetFile::finishCommit()
{
    if (writesInPlace()) {
        return {};
    }
    if (::renameat(folder_.get(), temporaryName_.c_str(), folder_.get(), baseName_.c_str()) != 0) {
        return lastSystemError();
    }
    temporaryName_.clear();
    return {};
}

std::error_code TargetFile::finishCommitUndoably()
{
    if (writesInPlace()) {
        return {};
    }
    const char* hidden = temporaryName_.c_str();
    if (::renameat2(folder_.get(), hidden, folder_.get(), baseName_.c_str(), RENAME_EXCHANGE) ==
        0) {
        // The hidden name holds the old file now; the destructor's removal keeps the commit.
        undo_ = Undo::SwapBack;
        return {};
    }
    if (errno == ENOENT && ::renameat2(folder_.get(), hidden, folder_.get(), baseName_.c_str(),
                                       RENAME_NOREPLACE) == 0) {
        temporaryName_.clear();
        undo_ = Undo::Remove;
        return {};
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EEXIST) {
        return finishCommit();
    }
    return lastSystemError();
}

void TargetFile::undoCommit()
{
    if (undo_ == Undo::SwapBack) {
        // The new file goes back under the hidden name, which the destructor removes.
        ::renameat2(folder_.get(), temporaryName_.c_str(), folder_.get(), baseName_.c_str(),
                    RENAME_EXCHANGE);
    } else if (undo_ == Undo::Remove) {
        ::unlinkat(folder_.get(), baseName_.c_str(), 0);
    }
    undo_ = Undo::Nothing;
}

void TargetFile::keepCommit()
{
    if (undo_ == Undo::SwapBack) {
        ::unlinkat(folder_.get(), temporaryName_.c_str(), 0);
        temporaryName_.clear();
    }
    undo_ = Undo::Nothing;
}

bool TargetFile::holdsAlready(std::string_view text) const
{
    if (writesInPlace()) {
        return false;
    }
    const int fd = ::openat(folder_.get(), baseName_.c_str(),
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    const FileDescriptor old(fd, FileDescriptor::Ownership::Owned);
    struct stat status {};
    if (::fstat(old.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) != text.size()) {
        return false;
    }
    std::string held(text.size(), '\0');
    std::size_t done = 0;
    while (done < held.size()) {
        const ssize_t read = ::read(old.get(), held.data() + done, held.size() - done);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(read);
    }
    // A longer file than it was measured is not the same either.
    char more = 0;
    return held == text && ::read(old.get(), &more, 1) == 0;
}

bool TargetFile::replacesTheSameFileAs(const TargetFile& other) const
{
    struct stat folder {};
    struct stat otherFolder {};
    return !writesInPlace() && !other.writesInPlace() && baseName_ == other.baseName_ &&
           ::fstat(folder_.get(), &folder) == 0 &&
           ::fstat(other.folder_.get(), &otherFolder) == 0 && folder.st_dev == otherFolder.st_dev &&
           folder.st_ino == otherFolder.st_ino;
}

} // namespace octavel
