#pragma once

#include "child_process.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace octavel::testing {

// octavel-cli under strace, which can fail a system call or deliver a signal at the moment a
// test needs, as `strace -e inject=fdatasync:signal=TERM` does. Gives the end as a shell sees
// it: strace ends as the traced program did.
inline int runUnderStrace(const std::vector<std::string>& straceOptions,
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
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, STDIN_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child < 0 ? kHung : waitForChild(child);
}

// Whether strace is installed and may trace here (a container may forbid it).
inline bool straceWorks()
{
    return runUnderStrace({"-o", "/dev/null"}, {"--version"}) == 0;
}

} // namespace octavel::testing
