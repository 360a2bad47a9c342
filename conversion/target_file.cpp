#include "target_file.h"

#include "same_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace octavel {

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 100;
constexpr auto kReaderWait = std::chrono::milliseconds(50);
// Leaves room for the temporary name's additions within the usual 255-byte name limit.
constexpr std::size_t kMaxBaseNameInTemporary = 200;
// Only these are carried over: a listing never becomes setuid, setgid or sticky.
constexpr mode_t kPermissionBits = 0777;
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

std::string temporaryPrefixFor(const std::string& path)
{
    return directoryOf(path) + "/." + baseNameOf(path).substr(0, kMaxBaseNameInTemporary) +
           ".octavel-";
}

// Runs `attempt` on fresh hidden names beside `path` until one is free; `attempt` returns
// false with EEXIST for a name that is taken.
template <typename Attempt>
std::error_code tryTemporaryNames(const std::string& path, std::string& name, Attempt attempt)
{
    const std::string prefix = temporaryPrefixFor(path);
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

// A new file in the folder of `path` that has no name: should the process die, the system
// drops it. Returns no descriptor, with errno set, where the file system cannot make one.
FileDescriptor openUnnamedBeside(const std::string& path, mode_t mode)
{
    return {::open(directoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode),
            FileDescriptor::Ownership::Owned};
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

TargetFile::TargetFile(FileDescriptor fd, std::string temporaryPath, std::string finalPath)
    : fd_(std::move(fd)), temporaryPath_(std::move(temporaryPath)), finalPath_(std::move(finalPath))
{
}

TargetFile::TargetFile(TargetFile&& other) noexcept
    : fd_(std::move(other.fd_)), temporaryPath_(std::exchange(other.temporaryPath_, {})),
      finalPath_(std::exchange(other.finalPath_, {}))
{
}

TargetFile::~TargetFile()
{
    fd_.close();
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
    }
}

Opened<TargetFile> TargetFile::open(const std::string& name, const CancelFlag* cancel)
{
    // stat() follows links as opening does, the links of /dev/fd and /proc/self/fd included,
    // whose texts ("pipe:[N]", "... (deleted)") are no names to create files by.
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return {{}, lastSystemError()};
        }
        std::string path = name;
        if (const std::error_code error = followLinks(path)) {
            return {{}, error};
        }
        return replacing(path, nullptr);
    }
    if (S_ISDIR(status.st_mode)) {
        return {{}, std::make_error_code(std::errc::is_a_directory)};
    }
    if (S_ISSOCK(status.st_mode)) {
        return {{}, TargetError::Socket};
    }
    if (!S_ISREG(status.st_mode)) {
        Opened<FileDescriptor> device = openInPlace(name, status.st_mode, cancel);
        if (!device.file) {
            return {{}, device.error};
        }
        return {TargetFile(std::move(*device.file), {}, {}), {}};
    }
    // Replaced under the name of the file itself, and only if that name still leads to it.
    std::string path = name;
    if (const std::error_code error = followLinks(path)) {
        return {{}, error};
    }
    if (path != name && identityOfName(path) != identityOfName(name)) {
        return {{}, TargetError::WithoutName};
    }
    // A rename would replace a file the user may not write; refuse as writing in place would.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return {{}, lastSystemError()};
    }
    return replacing(path, &status);
}

Opened<TargetFile> TargetFile::replacing(const std::string& path, const struct stat* existing)
{
    // Never wider than the final mode, even for a moment; the umask may narrow it until the
    // mode is set below.
    const mode_t mode = existing ? existing->st_mode & kPermissionBits : kNewFileMode;
    // Without /proc, only a process that may read any file can name a file that has none;
    // found out only at the end, that would throw the whole listing away.
    FileDescriptor unnamed;
    if (::access("/proc/self/fd", X_OK) == 0) {
        unnamed = openUnnamedBeside(path, mode);
        if (!unnamed.isOpen() && !fileSystemHasNoUnnamedFiles(errno)) {
            return {{}, lastSystemError()};
        }
    }
    std::string temporaryPath;
    if (!unnamed.isOpen()) {
        const std::error_code error = tryTemporaryNames(path, temporaryPath, [&](const auto& name) {
            unnamed =
                FileDescriptor(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode),
                               FileDescriptor::Ownership::Owned);
            return unnamed.isOpen();
        });
        if (error) {
            return {{}, error};
        }
    }
    TargetFile target(std::move(unnamed), std::move(temporaryPath), path);
    if (existing) {
        if (const std::error_code error = target.takeOverOwnerAndMode(*existing)) {
            return {{}, error};
        }
    }
    return {std::move(target), {}};
}

std::error_code TargetFile::takeOverOwnerAndMode(const struct stat& existing) const
{
    // As editors do: where the process may not give the file away, it keeps at least the group
    // if it can, and otherwise its own. The owner goes first: a change of owner may clear bits.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        if (::fchown(fd_.get(), existing.st_uid, existing.st_gid) != 0) {
            ::fchown(fd_.get(), static_cast<uid_t>(-1), existing.st_gid);
        }
    }
    if (::fchmod(fd_.get(), existing.st_mode & kPermissionBits) != 0) {
        return lastSystemError();
    }
    return {};
}

TargetFile TargetFile::standardOutput()
{
    // Standard output's open file description is shared with the shell and the other programs
    // of a pipeline, so its flags are never changed. A pipe or terminal is opened afresh
    // through /proc instead, for a description of our own that may be non-blocking; a socket
    // is written with send(MSG_DONTWAIT). Anything else is written as it is, blocking.
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) == 0 &&
        (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        FileDescriptor own(::open("/proc/self/fd/1", O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                           FileDescriptor::Ownership::Owned);
        if (own.isOpen()) {
            return {std::move(own), {}, {}};
        }
    }
    return {FileDescriptor(STDOUT_FILENO, FileDescriptor::Ownership::Borrowed), {}, {}};
}

bool TargetFile::linkTo(const std::string& name) const
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // Without /proc, only a process that may read any file can name a descriptor.
    return errno == ENOENT && ::linkat(fd_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

std::error_code TargetFile::giveTemporaryName()
{
    return tryTemporaryNames(finalPath_, temporaryPath_,
                             [this](const std::string& name) { return linkTo(name); });
}

std::error_code TargetFile::commit()
{
    if (finalPath_.empty()) {
        return fd_.close();
    }
    struct stat existing {};
    bool replaces = ::lstat(finalPath_.c_str(), &existing) == 0;
    // A new target takes its name at once, and no hidden name can be left behind.
    if (temporaryPath_.empty() && !replaces) {
        if (linkTo(finalPath_)) {
            if (const std::error_code error = fd_.close()) {
                ::unlink(finalPath_.c_str());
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
    // A file without a name gets a hidden one first: linkat cannot replace a file, rename can.
    if (temporaryPath_.empty()) {
        if (const std::error_code error = giveTemporaryName()) {
            return error;
        }
    }
    if (const std::error_code error = fd_.close()) {
        return error;
    }
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        return lastSystemError();
    }
    temporaryPath_.clear();
    return {};
}

} // namespace octavel
