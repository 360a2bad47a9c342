#pragma once

#include "temporary_directory.h"

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace octavel::testing {

// The ways a listing's output can take bytes until it is full and then never more: a reader
// is there but never reads.
enum class OutputKind { Pipe, Socket, Terminal, NamedFifo };

inline const char* nameOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Pipe:
        return "pipe";
    case OutputKind::Socket:
        return "socket";
    case OutputKind::Terminal:
        return "terminal";
    case OutputKind::NamedFifo:
        return "named FIFO";
    }
    return "?";
}

// An output of one kind whose reader never reads. `writeEnd` is for the run's standard output
// (for a FIFO, the run opens `fifoPath` itself); `readEnd` is the reader's.
class StalledOutput {
public:
    StalledOutput(OutputKind kind, const TemporaryDirectory& directory) : kind_(kind)
    {
        int ends[2] = {-1, -1};
        switch (kind) {
        case OutputKind::Pipe:
            if (::pipe2(ends, O_CLOEXEC) == 0) {
                readEnd_ = ends[0];
                writeEnd_ = ends[1];
            }
            break;
        case OutputKind::Socket:
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
                readEnd_ = ends[0];
                writeEnd_ = ends[1];
            }
            break;
        case OutputKind::Terminal:
            ::openpty(&readEnd_, &writeEnd_, nullptr, nullptr, nullptr);
            break;
        case OutputKind::NamedFifo:
            fifoPath_ = directory.file("output.fifo");
            if (::mkfifo(fifoPath_.c_str(), 0666) == 0) {
                readEnd_ = ::open(fifoPath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            }
            break;
        }
    }
    ~StalledOutput()
    {
        for (const int fd : {readEnd_, writeEnd_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    StalledOutput(const StalledOutput&) = delete;
    StalledOutput& operator=(const StalledOutput&) = delete;

    [[nodiscard]] bool isReady() const
    {
        return readEnd_ >= 0 && (kind_ == OutputKind::NamedFifo || writeEnd_ >= 0);
    }
    [[nodiscard]] OutputKind kind() const { return kind_; }
    [[nodiscard]] int writeEnd() const { return writeEnd_; }
    [[nodiscard]] const std::string& fifoPath() const { return fifoPath_; }

    // Waits until the bytes waiting for the reader stop growing: the writer is stalled. Gives
    // up after a while, when the writer may be stalled as well as not.
    void waitUntilFull() const
    {
        int waiting = 0;
        int unchangedChecks = 0;
        for (int check = 0; check < 3000 && unchangedChecks < 10; ++check) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int now = 0;
            ::ioctl(readEnd_, FIONREAD, &now);
            unchangedChecks = now > 0 && now == waiting ? unchangedChecks + 1 : 0;
            waiting = now;
        }
    }

    // The reader goes away: a writer still waiting then fails, with EPIPE.
    void closeReader() { ::close(std::exchange(readEnd_, -1)); }

    // Whether the open file description that the run was given became non-blocking: it is
    // shared with whoever handed it over, as a shell shares its standard output.
    [[nodiscard]] bool sharedDescriptionIsNonBlocking() const
    {
        return writeEnd_ >= 0 && (::fcntl(writeEnd_, F_GETFL) & O_NONBLOCK) != 0;
    }

private:
    OutputKind kind_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::string fifoPath_;
};

} // namespace octavel::testing
