#pragma once

#include <string>
#include <system_error>

namespace octavel {

// As the system itself gives up.
inline constexpr int kMaxLinkHops = 40;

// The folder part of a path, "." for a bare name.
std::string directoryOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// Moves `path` one symbolic link on: false where it is no link, with `error` set where the
// link cannot be read.
bool followOneLink(std::string& path, std::error_code& error);

// Follows symbolic links to the name of the file they lead to, even when that file does not
// exist yet, so that the link itself is never replaced.
std::error_code followLinks(std::string& path);

} // namespace octavel
