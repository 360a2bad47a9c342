#pragma once

#include <optional>
#include <string>

namespace octavel {

// The descriptor of this process that a name leads to: /dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N with this process's PID,
// or a link to one of them. On a command line the shell opened it, with `>` or `>>`, and meant
// it to be written as it is.
std::optional<int> ownDescriptorNamedBy(const std::string& name);

// The name under which the system opens this process's descriptor `fd` afresh.
std::string descriptorPath(int fd);

} // namespace octavel
