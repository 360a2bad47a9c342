#pragma once

#include <sys/sysmacros.h>
#include <sys/types.h>

namespace octavel {

// Linux gives the devices that stand for a terminal, rather than being one, fixed numbers.
inline constexpr unsigned kTerminalDevicesMajor = 5;

// /dev/tty: whichever terminal controls the process that opens it.
[[nodiscard]] inline dev_t processTerminalDevice()
{
    return makedev(kTerminalDevicesMajor, 0);
}

// /dev/ptmx and /dev/pts/ptmx: each opening makes a new pseudo-terminal.
[[nodiscard]] inline dev_t pseudoTerminalMultiplexorDevice()
{
    return makedev(kTerminalDevicesMajor, 2);
}

} // namespace octavel
