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

// Runs octavel-cli with the arguments, standard input read from `input` (no input when empty),
// and its output caught in files of `directory`.
inline CliResult runCli(const std::vector<std::string>& arguments,
                        const TemporaryDirectory& directory, const std::string& input = "/dev/null")
{
    const std::string outPath = directory.file(".cli-out");
    const std::string errPath = directory.file(".cli-err");
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        std::vector<char*> argv{const_cast<char*>(OCTAVEL_CLI_PATH)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

} // namespace octavel::testing
