/*
 * Starts octavel-cli as a child process and collects its exit code and output for the tests. The
 * constructor returns while the program runs, so a test can send it signals; wait() then blocks
 * until it ends, reads the captured output and deletes the files. The capture files have fixed
 * names, so one directory serves one process at a time, and wait() is to be called once.
 */
#pragma once

#include "temporary_directory.h"

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace octavel::testing {

struct CliResult {
    int exitCode = -1; // the signal's number + 128 when a signal ended it, as a shell says
    std::string out;
    std::string err;
};

// A running octavel-cli, standard input read from `input`, its output caught in files of
// `directory`, or its standard error on `errorFd` where one is given.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& arguments, const TemporaryDirectory& directory,
               const std::string& input = "/dev/null", int errorFd = -1)
        : outPath_(directory.file(".cli-out")), errPath_(directory.file(".cli-err"))
    {
        pid_ = ::fork();
        // The parent returns here; everything below runs in the child.
        if (pid_ != 0) {
            return;
        }
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err =
            errorFd >= 0 ? errorFd : ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 127 is also what a shell reports for a command it cannot find. Leaving by _exit keeps
        // the child from running the test program's exit handlers or flushing its copied buffers.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        // execv takes pointers to non-const characters but does not change them. They point into
        // the caller's strings, which the child keeps until the program replaces it.
        std::vector<char*> argv{const_cast<char*>(OCTAVEL_CLI_PATH)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Two copies would wait for the same process and delete the same files.
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }

    CliResult wait() const
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        CliResult result;
        // A process ended by SIGTERM, signal 15, gives 143.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Read only after the process has ended, when the output is complete.
        result.out = readFile(outPath_);
        result.err = readFile(errPath_);
        ::unlink(outPath_.c_str());
        ::unlink(errPath_.c_str());
        return result;
    }

private:
    std::string outPath_;
    std::string errPath_;
    pid_t pid_;
};

inline CliResult runCli(const std::vector<std::string>& arguments,
                        const TemporaryDirectory& directory, const std::string& input = "/dev/null")
{
    return CliProcess(arguments, directory, input).wait();
}

} // namespace octavel::testing
