#pragma once

#include "temporary_directory.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace octavel::testing {

// What a child process's end looks like to a shell: its exit status, or 128 plus the number
// of the signal that ended it; -1 if it hung and was killed.
constexpr int kHung = -1;
// Long enough for any machine, however slow; a child still running then is stuck.
constexpr auto kChildDeadline = std::chrono::seconds(60);

inline int shellStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for the child to end, and kills it if it has not ended by the deadline, so that a
// fault fails a test instead of hanging it. Gives waitpid's status, or nothing if it hung.
inline std::optional<int> waitForChildStatus(pid_t child)
{
    // A failed fork's -1: waitpid would take any child, and kill would signal every process.
    if (child <= 0) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            return status;
        }
        if (ended < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline int waitForChild(pid_t child)
{
    const std::optional<int> status = waitForChildStatus(child);
    return status ? shellStatus(*status) : kHung;
}

// Starts `body` in a child process, whose exit status is `body`'s result. For what must not
// touch the test's own process: limits, another user, a death.
inline pid_t startChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The child never runs the rest of the test suite, whatever `body` does.
        int status = 125;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    return child;
}

// Runs `body` in a child process and gives its end as a shell sees it.
inline int inChild(const std::function<int()>& body)
{
    const pid_t child = startChild(body);
    return child < 0 ? kHung : waitForChild(child);
}

// Runs a program found on the PATH, its standard output and error into `outPath`; returns its
// end as a shell sees it.
inline int runProgram(const std::vector<std::string>& arguments, const std::string& outPath)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) {
            ::_exit(127);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child < 0 ? kHung : waitForChild(child);
}

// Waits until the process writes a listing into `directory`: it holds the new file, which
// has no name there, or a hidden temporary one. False if that never happens.
inline bool waitUntilWriting(pid_t pid, const TemporaryDirectory& directory)
{
    const std::string folder = directory.path().string() + "/";
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd/";
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        for (int fd = 3; fd < 64; ++fd) {
            std::array<char, 4096> link{};
            const std::string path = descriptors + std::to_string(fd);
            const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
            const std::string_view text(link.data(), length > 0 ? std::size_t(length) : 0);
            if (text.starts_with(folder) && (text.ends_with(" (deleted)") ||
                                             text.find(".octavel-") != std::string_view::npos)) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

inline constexpr uid_t kNobody = 65534;

// Gives up root for the user nobody, for cases that need a user other than the file's owner.
inline bool becomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Why the user nobody cannot reach `path` as access(2) asks with `mode`, or nothing if it
// can: a folder above it may let only its owner in, as root's home or TMPDIR may. For root.
inline std::string whyNobodyCannotReach(const std::string& path, int mode = F_OK)
{
    constexpr int kNotNobody = 255;
    const int status = inChild([&] {
        if (!becomeNobody()) {
            return kNotNobody;
        }
        return ::access(path.c_str(), mode) == 0 ? 0 : errno;
    });
    if (status == 0) {
        return {};
    }
    if (status == kNotNobody) {
        return "root could not become the user nobody";
    }
    return "the user nobody cannot reach " + path + ": " + std::strerror(status);
}

// Makes the system refuse to create files without a name (O_TMPFILE) in this process and
// those it starts, as a file system without them does, so that the named fallback is used.
inline bool refuseUnnamedFiles()
{
#if defined(__x86_64__)
    constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // The kernel's bit for a file without a name; glibc's O_TMPFILE adds O_DIRECTORY to it.
    constexpr unsigned kUnnamedFileBit = 020000000;
    // The flags are the third argument of openat; its lower half comes first on these machines.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 2 * sizeof(__u64)),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedFileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

} // namespace octavel::testing
