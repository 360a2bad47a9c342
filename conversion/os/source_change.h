#pragma once

#include <sys/stat.h>

namespace octavel {

// Notices a regular file that changes while it is read, as archivers do: by its size and its
// times of change from the start of a run to its end. Whatever else the source is, a pipe or
// a device, has nothing to compare. Files of /proc and /sys keep their size and times, however
// much they hold, and so pass.
class SourceChangeWatch {
public:
    explicit SourceChangeWatch(int fd);

    // Whether the file is not as it was when the watch began.
    [[nodiscard]] bool sawChange() const;

private:
    int fd_;
    bool isRegular_ = false;
    struct stat start_ {};
};

} // namespace octavel
