#include "conversion/os/hidden_temporary.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace octavel {

namespace {

constexpr int kAttempts = 100;
constexpr std::size_t kSuffixLength = 8;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
// Leaves room for the additions within the usual 255-byte limit of a name.
constexpr std::size_t kMaxBaseName = 200;

std::string hiddenPrefix(const std::string& baseName)
{
    std::string prefix(1, '.');
    prefix.append(baseName, 0, kMaxBaseName).append(".octavel-");
    return prefix;
}

std::string randomSuffix()
{
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string suffix(kSuffixLength, ' ');
    for (char& letter : suffix) {
        letter = kAlphabet[pick(generator)];
    }
    return suffix;
}

bool isHiddenNameOf(std::string_view entry, std::string_view prefix)
{
    if (!entry.starts_with(prefix) || entry.size() != prefix.size() + kSuffixLength) {
        return false;
    }
    entry.remove_prefix(prefix.size());
    return entry.find_first_not_of(kAlphabet) == std::string_view::npos;
}

// Opened for the lock alone, which touches no byte: for writing where the file allows it, as
// NFS grants an exclusive lock only then, for reading otherwise.
FileDescriptor openForLock(int folder, const char* name)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(folder, name, O_WRONLY | kFlags);
    if (fd < 0 && errno == EACCES) {
        fd = ::openat(folder, name, O_RDONLY | kFlags);
    }
    return {fd, FileDescriptor::Ownership::Owned};
}

void removeIfAbandoned(int folder, const char* name, const std::optional<FileIdentity>& spared)
{
    // Looked at before it is opened: opening a FIFO or a device has effects of its own.
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        (spared && spared->device == named.st_dev && spared->inode == named.st_ino)) {
        return;
    }
    const FileDescriptor file = openForLock(folder, name);
    struct stat locked {};
    if (!file.isOpen() || ::fstat(file.get(), &locked) != 0 || !S_ISREG(locked.st_mode) ||
        (spared && spared->device == locked.st_dev && spared->inode == locked.st_ino) ||
        ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    // Only the file the lock was taken on: the name may have been given to another meanwhile.
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
        ::unlinkat(folder, name, 0);
    }
}

} // namespace

std::error_code tryHiddenNames(const std::string& baseName, std::string& name,
                               const std::function<bool(const std::string&)>& attempt)
{
    const std::string prefix = hiddenPrefix(baseName);
    for (int i = 0; i < kAttempts; ++i) {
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

bool lockAsOwner(int fd)
{
    // Where the file system keeps no locks, nobody else gets one either.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

Opened<FileDescriptor> createHiddenFile(int folder, const std::string& baseName, mode_t mode,
                                        std::string& name)
{
    FileDescriptor file;
    const std::error_code error = tryHiddenNames(baseName, name, [&](const std::string& hidden) {
        file = FileDescriptor(
            ::openat(folder, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode),
            FileDescriptor::Ownership::Owned);
        if (!file.isOpen()) {
            return false;
        }
        // Between the creation and the lock, another run may have taken the file for abandoned
        // and removed it: then another name is tried.
        struct stat status {};
        if (lockAsOwner(file.get()) && ::fstat(file.get(), &status) == 0 && status.st_nlink > 0) {
            return true;
        }
        file.close();
        errno = EEXIST;
        return false;
    });
    if (error) {
        return {{}, error};
    }
    return {std::move(file), {}};
}

void removeAbandonedHiddenFiles(int folder, const std::string& baseName,
                                const std::optional<FileIdentity>& spared)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return;
    }
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    const std::string prefix = hiddenPrefix(baseName);
    while (const dirent* entry = ::readdir(entries)) {
        // Only files: a FIFO or device named so is never opened.
        const bool mayBeAFile = entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN;
        if (mayBeAFile && isHiddenNameOf(entry->d_name, prefix)) {
            removeIfAbandoned(folder, entry->d_name, spared);
        }
    }
    ::closedir(entries);
}

} // namespace octavel
