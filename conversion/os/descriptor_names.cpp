#include "conversion/os/descriptor_names.h"

#include "conversion/os/symbolic_links.h"

#include <charconv>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace octavel {

namespace {

// The number a descriptor's name ends in, as the system spells it: no sign, no leading zero.
std::optional<int> descriptorNumber(std::string_view digits)
{
    int fd = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error != std::errc() || end != digits.data() + digits.size() || fd < 0 ||
        (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    return fd;
}

bool sameFolder(const struct stat& folder, const char* path)
{
    struct stat other {};
    return ::stat(path, &other) == 0 && other.st_dev == folder.st_dev &&
           other.st_ino == folder.st_ino;
}

// A name in the folder of this process's descriptors, or this thread's, however the path to
// that folder is spelt (/dev/fd, /proc/self/fd, /proc/PID/task/TID/fd, with "//" or "..").
std::optional<int> descriptorNamedBy(const std::string& path)
{
    static constexpr std::pair<std::string_view, int> kStandardStreams[] = {
        {"/dev/stdin", STDIN_FILENO},
        {"/dev/stdout", STDOUT_FILENO},
        {"/dev/stderr", STDERR_FILENO}};
    for (const auto& [name, fd] : kStandardStreams) {
        if (path == name) {
            return fd;
        }
    }
    const std::optional<int> fd = descriptorNumber(baseNameOf(path));
    if (!fd) {
        return std::nullopt;
    }
    struct stat folder {};
    if (::stat(directoryOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        return std::nullopt;
    }
    if (sameFolder(folder, "/proc/self/fd") || sameFolder(folder, "/proc/thread-self/fd")) {
        return fd;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> ownDescriptorNamedBy(const std::string& name)
{
    std::string path = name;
    std::error_code error;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (const std::optional<int> fd = descriptorNamedBy(path)) {
            return fd;
        }
        if (!followOneLink(path, error)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace octavel
