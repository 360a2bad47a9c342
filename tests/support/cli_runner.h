#pragma once

#include "child_process.h"
#include "temporary_directory.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace octavel::testing {

struct CliResult {
    int exitCode = kHung; // the signal's number + 128 when a signal ended it, as a shell says
    bool endedBySignal = false;
    std::string out;
    std::string err;
};

// A copy of octavel-cli that the user nobody may run, in a folder of its own under /tmp: the
// build may lie where only root may enter, as in root's home or a folder made by mktemp -d.
// /tmp and not TMPDIR, which may be such a folder too. Removed when this process ends.
class CliCopyForNobody {
public:
    CliCopyForNobody()
    {
        std::string folder = "/tmp/octavel-cli.XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            return;
        }
        folder_ = folder;
        const std::string copy = folder_ + "/octavel-cli";
        std::error_code error;
        if (::chmod(folder_.c_str(), 0755) == 0 &&
            std::filesystem::copy_file(OCTAVEL_CLI_PATH, copy, error) &&
            ::chmod(copy.c_str(), 0755) == 0) {
            path_ = copy;
        }
    }
    // Not in a forked child that happens to end through exit(): the parent still runs it.
    ~CliCopyForNobody()
    {
        if (!folder_.empty() && ::getpid() == owner_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    CliCopyForNobody(const CliCopyForNobody&) = delete;
    CliCopyForNobody& operator=(const CliCopyForNobody&) = delete;

    // Empty if the copy could not be made.
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    pid_t owner_ = ::getpid();
    std::string folder_;
    std::string path_;
};

// Made on first use, which is before a fork: a child of a process with threads should ask
// for no memory.
inline const std::string& cliForNobody()
{
    static const CliCopyForNobody copy;
    return copy.path();
}

// Why octavel-cli cannot be run as the user nobody here, or nothing if it can; for root.
inline std::string whyNobodyCannotRunTheCli()
{
    const std::string& copy = cliForNobody();
    return copy.empty() ? "octavel-cli could not be copied into /tmp for the user nobody"
                        : whyNobodyCannotReach(copy, X_OK);
}

// How the process that becomes octavel-cli is set up.
struct CliSetup {
    std::string input = "/dev/null";
    int output = -1; // standard output on this descriptor; otherwise caught in a file
    int error = -1;  // the same for standard error
    // More descriptors for the child: its number for it, and the descriptor here.
    std::vector<std::pair<int, int>> descriptors = {};
    std::vector<std::pair<int, rlim_t>> limits = {}; // soft and hard limits
    bool asNobody = false;                           // given up root for the user nobody
    bool withoutUnnamedFiles = false;                // see refuseUnnamedFiles()
    std::vector<int> ignoredSignals = {};            // as nohup or a shell's background job
    // A session of its own whose terminal, /dev/tty, is the one standard error is on.
    bool standardErrorIsItsTerminal = false;
    std::string program = OCTAVEL_CLI_PATH; // another copy of octavel-cli to run
    std::string folder = {};                // the run's current folder; the tests' own if empty
    // The locale's variables (LANGUAGE, LC_*, LANG) of the run; those of the tests go.
    std::vector<std::string> localeVariables = {"LC_ALL=C"};
};

inline bool namesTheLocale(std::string_view variable)
{
    return variable.starts_with("LANGUAGE=") || variable.starts_with("LANG=") ||
           variable.starts_with("LC_");
}

// A running octavel-cli, in the C locale unless the setup names another, so that the messages
// and the system's reasons are in English, and with no core dumps.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& arguments, const TemporaryDirectory& directory,
               const CliSetup& setup = {})
        : outPath_(directory.file("cli-out")), errPath_(directory.file("cli-err"))
    {
        // Built before fork: the child of a process with threads should ask for no memory.
        const bool becomesNobody = setup.asNobody && ::geteuid() == 0;
        std::vector<char*> argv{
            const_cast<char*>(becomesNobody ? cliForNobody().c_str() : setup.program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> environment;
        // As a shell's cd leaves it: $PWD names the folder as given, through links too.
        const bool movesOn = !setup.folder.empty();
        std::string pwd = "PWD=" + setup.folder;
        for (char** variable = environ; *variable; ++variable) {
            if (!namesTheLocale(*variable) &&
                !(movesOn && std::string_view(*variable).starts_with("PWD="))) {
                environment.push_back(*variable);
            }
        }
        if (movesOn) {
            environment.push_back(pwd.data());
        }
        for (const std::string& variable : setup.localeVariables) {
            environment.push_back(const_cast<char*>(variable.c_str()));
        }
        environment.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ != 0) {
            return;
        }
        const int in = ::open(setup.input.c_str(), O_RDONLY);
        const int out = setup.output >= 0
                            ? setup.output
                            : ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = setup.error >= 0
                            ? setup.error
                            : ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        for (const auto& [number, fd] : setup.descriptors) {
            if (::dup2(fd, number) < 0) {
                ::_exit(127);
            }
        }
        // The user first: a limit of processes that the new user exceeds would fail execve.
        if (becomesNobody && !becomeNobody()) {
            ::_exit(127);
        }
        // As a shell starts it; the tests ignore SIGPIPE for themselves.
        std::signal(SIGPIPE, SIG_DFL);
        for (const int signal : setup.ignoredSignals) {
            std::signal(signal, SIG_IGN);
        }
        if (setup.standardErrorIsItsTerminal &&
            (::setsid() < 0 || ::ioctl(STDERR_FILENO, TIOCSCTTY, 0) != 0)) {
            ::_exit(127);
        }
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        for (const auto& [resource, value] : setup.limits) {
            const rlimit limit{value, value};
            if (::setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) {
                ::_exit(127);
            }
        }
        if (setup.withoutUnnamedFiles && !refuseUnnamedFiles()) {
            ::_exit(127);
        }
        if (!setup.folder.empty() && ::chdir(setup.folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execve(argv[0], argv.data(), environment.data());
        ::_exit(127);
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    // A test that failed before waiting leaves no process running.
    ~CliProcess()
    {
        // A failed fork's -1 would signal every process there is.
        if (!waited_ && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForChild(pid_);
        }
    }

    [[nodiscard]] pid_t pid() const { return pid_; }

    CliResult wait()
    {
        waited_ = true;
        CliResult result;
        const std::optional<int> status = waitForChildStatus(pid_);
        result.exitCode = status ? shellStatus(*status) : kHung;
        result.endedBySignal = status && WIFSIGNALED(*status);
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
    bool waited_ = false;
};

inline CliResult runCli(const std::vector<std::string>& arguments,
                        const TemporaryDirectory& directory, const CliSetup& setup = {})
{
    return CliProcess(arguments, directory, setup).wait();
}

inline CliResult runCli(const std::vector<std::string>& arguments,
                        const TemporaryDirectory& directory, const std::string& input)
{
    return runCli(arguments, directory, CliSetup{.input = input});
}

} // namespace octavel::testing
