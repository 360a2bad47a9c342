#include "target_file.h"

#include "file_attributes.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace octavel {

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 100;
constexpr auto kReaderWait = std::chrono::milliseconds(50);
// Leaves room for the temporary name's additions within the usual 255-byte name limit.
constexpr std::size_t kMaxBaseNameInTemporary = 200;
// The device /dev/ptmx and /dev/pts/ptmx are: each opening makes a new pseudo-terminal.
constexpr unsigned kPseudoTerminalMajor = 5;
constexpr unsigned kPseudoTerminalMultiplexorMinor = 2;
// A new target: the umask decides, as for any file the user creates.
constexpr mode_t kNewFileMode = 0666;

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the name of the file they lead to, even when that file does not
// exist yet, so that the link itself is never replaced.
std::error_code followLinks(std::string& path)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return {};
        }
        std::array<char, 4096> link{};
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) {
            return lastSystemError();
        }
        if (static_cast<std::size_t>(length) == link.size()) {
            return std::make_error_code(std::errc::filename_too_long);
        }
        const std::string linkText(link.data(), static_cast<std::size_t>(length));
        if (linkText.starts_with('/')) {
            path = linkText;
        } else {
            path = directoryOf(path).append("/").append(linkText);
        }
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

std::string randomSuffix()
{
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string suffix(8, ' ');
    for (char& letter : suffix) {
        letter = kAlphabet[pick(generator)];
    }
    return suffix;
}

// Runs `attempt` on fresh hidden names beside `baseName` until one is free; `attempt` returns
// false with EEXIST for a name that is taken.
template <typename Attempt>
std::error_code tryTemporaryNames(const std::string& baseName, std::string& name, Attempt attempt)
{
    std::string prefix(1, '.');
    prefix.append(baseName, 0, kMaxBaseNameInTemporary).append(".octavel-");
    for (int i = 0; i < kTemporaryNameAttempts; ++i) {
        name = prefix + randomSuffix();
        if (attempt(name)) {
            return {};
        }
        if (errno != EEXIST) {
            name.clear();
            return lastSystemError();
        }
    }
    name.clear();
    return std::make_error_code(std::errc::file_exists);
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
        if (cancel && cancel->isRequested()) {
            return {{}, std::make_error_code(std::errc::operation_canceled)};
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
            return "Datei hat keinen Namen";
        case TargetError::Socket:
            return "Datei ist ein Socket";
        }
        return "unbekannter Fehler";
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
    : fd_(std::move(other.fd_)), folder_(std::move(other.folder_)),
      baseName_(std::exchange(other.baseName_, {})),
      temporaryName_(std::exchange(other.temporaryName_, {})), replacesAFile_(other.replacesAFile_)
{
}

TargetFile::~TargetFile()
{
    fd_.close();
    if (!temporaryName_.empty()) {
        ::unlinkat(folder_.get(), temporaryName_.c_str(), 0);
    }
}

Opened<TargetFile> TargetFile::open(const std::string& name, const CancelFlag* cancel)
{
    // stat() follows links as opening does, the links of /dev/fd and /proc/self/fd included,
    // whose texts ("pipe:[N]", "... (deleted)") are no names to create files by.
    struct stat status {};
    const bool exists = ::stat(name.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        return {{}, lastSystemError()};
    }
    if (exists && S_ISDIR(status.st_mode)) {
        return {{}, std::make_error_code(std::errc::is_a_directory)};
    }
    if (exists && S_ISSOCK(status.st_mode)) {
        return {{}, TargetError::Socket};
    }
    if (exists && !S_ISREG(status.st_mode)) {
        Opened<FileDescriptor> device = openInPlace(name, status.st_mode, cancel);
        if (!device.file) {
            return {{}, device.error};
        }
        return {TargetFile(std::move(*device.file), {}, {}, {}), {}};
    }
    // Replaced under the name of the file itself, in its folder.
    std::string path = name;
    if (const std::error_code error = followLinks(path)) {
        return {{}, error};
    }
    FileDescriptor folder(::open(directoryOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC),
                          FileDescriptor::Ownership::Owned);
    if (!folder.isOpen()) {
        return {{}, lastSystemError()};
    }
    std::string baseName = baseNameOf(path);
    if (!exists) {
        return replacing(std::move(folder), std::move(baseName), nullptr);
    }
    // Only if that name in that folder still leads to the file the name led to.
    struct stat named {};
    if (::fstatat(folder.get(), baseName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != status.st_dev || named.st_ino != status.st_ino) {
        return {{}, TargetError::WithoutName};
    }
    // A rename would replace a file the user may not write; refuse as writing in place would.
    if (::faccessat(folder.get(), baseName.c_str(), W_OK, AT_EACCESS) != 0) {
        return {{}, lastSystemError()};
    }
    // What would let the rename fail only after the whole listing: a file mounted over the
    // name, or a sticky folder that keeps other users' files from being replaced.
    struct statx mount {};
    if (::statx(folder.get(), baseName.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &mount) == 0 &&
        (mount.stx_attributes & mount.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return {{}, std::make_error_code(std::errc::device_or_resource_busy)};
    }
    struct stat folderStatus {};
    if (::fstat(folder.get(), &folderStatus) != 0) {
        return {{}, lastSystemError()};
    }
    const uid_t user = ::geteuid();
    if ((folderStatus.st_mode & S_ISVTX) != 0 && user != 0 && named.st_uid != user &&
        folderStatus.st_uid != user) {
        return {{}, std::make_error_code(std::errc::operation_not_permitted)};
    }
    return replacing(std::move(folder), std::move(baseName), &named);
}

Opened<TargetFile> TargetFile::replacing(FileDescriptor folder, std::string baseName,
                                         const struct stat* existing)
{
    // Never wider than the final mode, even for a moment; the umask may narrow it until the
    // mode is set below.
    const mode_t mode = existing ? carriedPermissions(*existing) : kNewFileMode;
    // Without /proc, only a process that may read any file can name a file that has none;
    // found out only at the end, that would throw the whole listing away.
    FileDescriptor file;
    if (::access("/proc/self/fd", X_OK) == 0) {
        file = FileDescriptor(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode),
                              FileDescriptor::Ownership::Owned);
        if (!file.isOpen() && !fileSystemHasNoUnnamedFiles(errno)) {
            return {{}, lastSystemError()};
        }
    }
    std::string temporaryName;
    if (!file.isOpen()) {
        const std::error_code error =
            tryTemporaryNames(baseName, temporaryName, [&](const std::string& name) {
                file = FileDescriptor(::openat(folder.get(), name.c_str(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode),
                                      FileDescriptor::Ownership::Owned);
                return file.isOpen();
            });
        if (error) {
            return {{}, error};
        }
    }
    TargetFile target(std::move(file), std::move(folder), std::move(baseName),
                      std::move(temporaryName));
    target.replacesAFile_ = existing != nullptr;
    if (existing) {
        const std::string existingPath =
            "/proc/self/fd/" + std::to_string(target.folder_.get()) + "/" + target.baseName_;
        if (const std::error_code error =
                takeOverAttributes(target.fd_.get(), *existing, existingPath)) {
            return {{}, error};
        }
    }
    return {std::move(target), {}};
}

TargetFile TargetFile::standardOutput()
{
    // Standard output's open file description is shared with the shell and the other programs
    // of a pipeline, so its flags are never changed. A pipe or terminal is opened afresh
    // through /proc instead, for a description of our own that may be non-blocking; a socket
    // is written with send(MSG_DONTWAIT). Anything else is written as it is, blocking.
    // Not the master side of a pseudo-terminal, whose every opening makes a new terminal.
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) == 0 &&
        (S_ISFIFO(status.st_mode) ||
         (S_ISCHR(status.st_mode) && ::isatty(STDOUT_FILENO) &&
          status.st_rdev != makedev(kPseudoTerminalMajor, kPseudoTerminalMultiplexorMinor)))) {
        FileDescriptor own(::open("/proc/self/fd/1", O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                           FileDescriptor::Ownership::Owned);
        if (own.isOpen()) {
            return {std::move(own), {}, {}, {}};
        }
    }
    return {FileDescriptor(STDOUT_FILENO, FileDescriptor::Ownership::Borrowed), {}, {}, {}};
}

bool TargetFile::linkTo(const std::string& name) const
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // Without /proc, only a process that may read any file can name a descriptor.
    return errno == ENOENT &&
           ::linkat(fd_.get(), "", folder_.get(), name.c_str(), AT_EMPTY_PATH) == 0;
}

std::error_code TargetFile::giveTemporaryName()
{
    return tryTemporaryNames(baseName_, temporaryName_,
                             [this](const std::string& name) { return linkTo(name); });
}

std::error_code TargetFile::commit()
{
    if (baseName_.empty()) {
        return fd_.close();
    }
    struct stat existing {};
    bool replaces =
        ::fstatat(folder_.get(), baseName_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    const bool hasNoName = temporaryName_.empty();
    // A new target takes its name at once, and no hidden name can be left behind.
    if (hasNoName && !replaces) {
        if (linkTo(baseName_)) {
            if (const std::error_code error = fd_.close()) {
                ::unlinkat(folder_.get(), baseName_.c_str(), 0);
                return error;
            }
            return {};
        }
        // The name came meanwhile: it is replaced as any other.
        replaces = errno == EEXIST;
    }
    // Otherwise a power cut soon after the rename could leave an empty or partial file under
    // the name the old file had.
    if (replaces && ::fdatasync(fd_.get()) != 0) {
        return lastSystemError();
    }
    // A file without a name gets a hidden one first, as linkat cannot replace a file and rename
    // can; it is closed after the rename, so that the hidden name stands for no longer than two
    // calls. A named temporary file is closed first, for the last errors of its writes.
    if (hasNoName) {
        if (const std::error_code error = giveTemporaryName()) {
            return error;
        }
    } else if (const std::error_code error = fd_.close()) {
        return error;
    }
    if (::renameat(folder_.get(), temporaryName_.c_str(), folder_.get(), baseName_.c_str()) != 0) {
        return lastSystemError();
    }
    temporaryName_.clear();
    // On the disk already: closing has nothing left to report.
    fd_.close();
    return {};
}

} // namespace octavel
