/*
 * Keeps the descriptor's status from construction and compares a fresh one with it; a failed fstat
 * counts as unchanged.
 */
#include "conversion/os/source_change.h"

namespace octavel {

namespace {

bool isSameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

SourceChangeWatch::SourceChangeWatch(int fd) : fd_(fd)
{
    isRegular_ = ::fstat(fd, &start_) == 0 && S_ISREG(start_.st_mode);
}

bool SourceChangeWatch::sawChange() const
{
    struct stat now {};
    if (!isRegular_ || ::fstat(fd_, &now) != 0) {
        return false;
    }
    // The ctime also gives away a same-size rewrite whose mtime was set back.
    return now.st_size != start_.st_size || !isSameTime(now.st_mtim, start_.st_mtim) ||
           !isSameTime(now.st_ctim, start_.st_ctim);
}

} // namespace octavel
