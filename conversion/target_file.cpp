#include "target_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace octavel {

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 100;
constexpr auto kReaderWait = std::chrono::milliseconds(50);
// Leaves room for the temporary name's additions within the usual 255-byte name limit.
constexpr std::size_t kMaxBaseNameInTemporary = 200;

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

struct TemporaryFile {
    FileDescriptor fd;
    std::string path;
};

// Creates a new hidden file beside `path`, with the permission bits the target will have.
Opened<TemporaryFile> createTemporaryBeside(const std::string& path, std::optional<mode_t> mode)
{
    const std::string prefix = directoryOf(path) + "/." +
                               baseNameOf(path).substr(0, kMaxBaseNameInTemporary) + ".octavel-";
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string temporaryPath = prefix + randomSuffix();
        // 0666 lets the umask decide for a new target, as for any file the user creates.
        FileDescriptor fd(
            ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666),
            FileDescriptor::Ownership::Owned);
        if (!fd.isOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return {{}, lastSystemError()};
        }
        if (mode && ::fchmod(fd.get(), *mode) != 0) {
            const std::error_code error = lastSystemError();
            ::unlink(temporaryPath.c_str());
            return {{}, error};
        }
        return {TemporaryFile{std::move(fd), std::move(temporaryPath)}, {}};
    }
    return {{}, std::make_error_code(std::errc::file_exists)};
}

// Opens a device or pipe for writing. Opening a pipe would wait for a reader without end, so
// it is tried again and again instead, until a reader comes or the run is cancelled.
Opened<FileDescriptor> openInPlace(const std::string& path, const CancelFlag* cancel)
{
    for (;;) {
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                          FileDescriptor::Ownership::Owned);
        if (fd.isOpen()) {
            if (const std::error_code error = makeBlocking(fd.get())) {
                return {{}, error};
            }
            return {std::move(fd), {}};
        }
        if (errno != ENXIO) {
            return {{}, lastSystemError()};
        }
        if (cancel && cancel->isRequested()) {
            return {{}, std::make_error_code(std::errc::operation_canceled)};
        }
        std::this_thread::sleep_for(kReaderWait);
    }
}

} // namespace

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
    std::string path = name;
    if (const std::error_code error = followLinks(path)) {
        return {{}, error};
    }
    std::optional<mode_t> existingMode;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return {{}, std::make_error_code(std::errc::is_a_directory)};
        }
        if (!S_ISREG(status.st_mode)) {
            Opened<FileDescriptor> device = openInPlace(path, cancel);
            if (!device.file) {
                return {{}, device.error};
            }
            return {TargetFile(std::move(*device.file), {}, path), {}};
        }
        // A rename would replace a file the user may not write; refuse as writing in place would.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            return {{}, lastSystemError()};
        }
        existingMode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return {{}, lastSystemError()};
    }
    Opened<TemporaryFile> temporary = createTemporaryBeside(path, existingMode);
    if (!temporary.file) {
        return {{}, temporary.error};
    }
    return {TargetFile(std::move(temporary.file->fd), std::move(temporary.file->path), path), {}};
}

TargetFile TargetFile::standardOutput()
{
    return {FileDescriptor(STDOUT_FILENO, FileDescriptor::Ownership::Borrowed), {}, {}};
}

std::error_code TargetFile::commit()
{
    if (const std::error_code error = fd_.close()) {
        return error;
    }
    if (temporaryPath_.empty()) {
        return {};
    }
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        return lastSystemError();
    }
    temporaryPath_.clear();
    return {};
}

} // namespace octavel
