#include "conversion/os/current_folder.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace octavel {

namespace {

// $PWD as the shell keeps it: a path from the root, without "." or "..", to this very folder.
bool namesThisFolder(const char* logical)
{
    if (logical == nullptr || logical[0] != '/') {
        return false;
    }
    const std::filesystem::path path(logical);
    if (std::any_of(path.begin(), path.end(), [](const std::filesystem::path& part) {
            return part == "." || part == "..";
        })) {
        return false;
    }
    struct stat named {};
    struct stat here {};
    return ::stat(logical, &named) == 0 && ::stat(".", &here) == 0 && named.st_dev == here.st_dev &&
           named.st_ino == here.st_ino;
}

} // namespace

std::filesystem::path currentFolder(std::error_code& error)
{
    error.clear();
    const char* logical = std::getenv("PWD");
    if (namesThisFolder(logical)) {
        return logical;
    }
    return std::filesystem::current_path(error);
}

} // namespace octavel
