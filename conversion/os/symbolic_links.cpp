/*
 * Resolves links by rewriting the path's text, one hop at a time, until the name is no link. Only
 * the last component is read as a link; those in the folder part stay for the system to follow.
 */
#include "conversion/os/symbolic_links.h"

#include "conversion/os/file_descriptor.h"

#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace octavel {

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

bool followOneLink(std::string& path, std::error_code& error)
{
    struct stat status {};
    // A missing name ends the walk without an error, which leaves the path a dangling link points
    // to.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return false;
    }
    std::array<char, 4096> link{};
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) {
        error = lastSystemError();
        return false;
    }
    // readlink cuts a long text silently, so a full buffer may hold only part.
    if (static_cast<std::size_t>(length) == link.size()) {
        error = std::make_error_code(std::errc::filename_too_long);
        return false;
    }
    const std::string linkText(link.data(), static_cast<std::size_t>(length));
    // A relative text counts from the link's folder: "a/b" holding "../c" becomes "a/../c".
    path = linkText.starts_with('/') ? linkText : directoryOf(path).append("/").append(linkText);
    return true;
}

std::error_code followLinks(std::string& path)
{
    std::error_code error;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (!followOneLink(path, error)) {
            return error;
        }
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

} // namespace octavel
