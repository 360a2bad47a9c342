#pragma once

#include "child_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace octavel::testing {

// octavel-cli under strace, which can deliver a signal at the moment a test needs, as
// `strace -e inject=fdatasync:signal=TERM` does; strace ends as the traced program did. Set up
// as CliProcess sets it up: the C locale, SIGPIPE as a shell leaves it, no core dumps.
class TracedCli {
public:
    TracedCli(const std::vector<std::string>& straceOptions,
              const std::vector<std::string>& cliArguments)
    {
        std::vector<std::string> words{"strace", "-f", "-qq"};
        words.insert(words.end(), straceOptions.begin(), straceOptions.end());
        words.emplace_back(OCTAVEL_CLI_PATH);
        words.insert(words.end(), cliArguments.begin(), cliArguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ != 0) {
            return;
        }
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, STDIN_FILENO);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        std::signal(SIGPIPE, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setenv("LC_ALL", "C", 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    TracedCli(const TracedCli&) = delete;
    TracedCli& operator=(const TracedCli&) = delete;
    // A stopped octavel-cli would stay stopped without strace: it is ended too.
    ~TracedCli()
    {
        if (!waited_ && pid_ > 0) {
            if (traced_ > 0) {
                ::kill(traced_, SIGKILL);
            }
            ::kill(pid_, SIGKILL);
            waitForChild(pid_);
        }
    }

    // The traced octavel-cli, once strace has started it; -1 if it never does. strace starts
    // children of its own first, to learn what the kernel can do.
    [[nodiscard]] pid_t tracedPid()
    {
        const std::string children =
            "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
        const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
        while (traced_ < 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream list(children);
            for (pid_t child = -1; list >> child;) {
                std::string command;
                if (std::ifstream("/proc/" + std::to_string(child) + "/comm") >> command &&
                    command == "octavel-cli") {
                    traced_ = child;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return traced_;
    }

    // Lets a stopped octavel-cli go on and waits for its end. SIGCONT is sent again until then:
    // strace may deliver a stop only after the first one came.
    int resumeAndWait()
    {
        waited_ = true;
        const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
        for (;;) {
            ::kill(traced_, SIGCONT);
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                return shellStatus(status);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(traced_, SIGKILL);
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                return kHung;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    int wait()
    {
        waited_ = true;
        return pid_ < 0 ? kHung : waitForChild(pid_);
    }

private:
    pid_t pid_ = -1;
    pid_t traced_ = -1;
    bool waited_ = false;
};

inline int runUnderStrace(const std::vector<std::string>& straceOptions,
                          const std::vector<std::string>& cliArguments)
{
    return TracedCli(straceOptions, cliArguments).wait();
}

// Whether strace is installed and may trace here (a container may forbid it).
inline bool straceWorks()
{
    return runUnderStrace({"-o", "/dev/null"}, {"--version"}) == 0;
}

// Waits until the process has stopped, as SIGSTOP stops it; false if it never does.
inline bool waitUntilStopped(pid_t pid)
{
    const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat(statPath);
        std::string pidField;
        std::string name;
        char state = 0;
        // The name is in parentheses and holds no blank here.
        if (stat >> pidField >> name >> state && (state == 'T' || state == 't')) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace octavel::testing
