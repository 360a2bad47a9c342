#include "command_line.h"
#include "conversion/base/messages.h"
#include "conversion/base/translation.h"
#include "conversion/os/ending_signals.h"
#include "conversion/os/standard_streams.h"
#include "conversion/os/terminal_devices.h"
#include "conversion/run/conversion_run.h"
#include "conversion/run/resource_table_run.h"
#include "conversion/run/reverse_run.h"
#include "output_room.h"
#include "program_info.h"
#include "progress_line.h"
#include "terminal_text.h"
#include "users_language.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSignalBase = 128;
constexpr int kCancelMessageWaitMilliseconds = 200;

octavel::CancelFlag cancelRequest;
volatile std::sig_atomic_t cancellingSignal = 0;

extern "C" void requestCancel(int signal)
{
    cancellingSignal = signal;
    cancelRequest.request();
}

// The run waits on pipes and terminals: a signal that interrupts a wait wakes it to see the
// cancel. SIGPIPE keeps its default: a pipeline such as `octavel-cli big - | head` ends
// silently, as with cat.
void cancelOnSignals()
{
    octavel::handleEndingSignals(requestCancel, octavel::InterruptedCalls::Fail);
    octavel::failWritesBeyondFileSizeLimit();
}

void printError(std::string_view text)
{
    const std::string shown = "octavel-cli: " + octavel::cli::escapeControlCharacters(text) + "\n";
    std::fputs(shown.c_str(), stderr);
}

// The progress line would land in the output when standard error is the terminal that the
// output goes to: by the terminal's own name, by standard output, or as /dev/tty, the
// process's terminal. Terminals are told apart by their device numbers, whatever name leads
// to them.
bool outputGoesToTheTerminal(const std::string& targetName, octavel::NameConvention convention)
{
    struct stat terminal {};
    struct stat target {};
    const bool toStandardOutput = octavel::namesStandardStream(targetName, convention);
    if (::fstat(STDERR_FILENO, &terminal) != 0 ||
        (toStandardOutput ? ::fstat(STDOUT_FILENO, &target)
                          : ::stat(targetName.c_str(), &target)) != 0) {
        return false;
    }
    if (S_ISCHR(terminal.st_mode) && S_ISCHR(target.st_mode)) {
        return target.st_rdev == terminal.st_rdev ||
               target.st_rdev == octavel::processTerminalDevice();
    }
    return target.st_dev == terminal.st_dev && target.st_ino == terminal.st_ino;
}

// Either way of a run: a listing, or a listing read back.
template <typename Command, typename Run> int runWithProgress(const Command& command, Run run)
{
    cancelOnSignals();
    std::optional<octavel::cli::ProgressLine> progressLine;
    octavel::RunControl control{&cancelRequest, {}};
    if (!command.quiet && ::isatty(STDERR_FILENO) &&
        !outputGoesToTheTerminal(command.request.targetName, command.request.convention)) {
        progressLine.emplace(stderr);
        control.progress = [&progressLine](std::uint64_t done, std::uint64_t expected) {
            progressLine->update(done, expected);
        };
    }
    const octavel::RunOutcome outcome = run(command.request, control);
    progressLine.reset();
    switch (outcome.result) {
    case octavel::RunOutcome::Result::Done:
        return kExitDone;
    case octavel::RunOutcome::Result::Cancelled:
        // Standard error may be the stalled output itself; the cancel is not held for it.
        if (octavel::cli::takesTextWithin(stderr, kCancelMessageWaitMilliseconds)) {
            printError(outcome.message);
        }
        octavel::endBySignal(cancellingSignal);
        // What a shell would show, should the signal not end the process.
        return kExitSignalBase + cancellingSignal;
    case octavel::RunOutcome::Result::Refused:
    case octavel::RunOutcome::Result::Failed:
        break;
    }
    printError(outcome.message);
    return kExitFailed;
}

// Help and version go to standard output, which may be full or closed.
int printText(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) {
        return kExitDone;
    }
    const int error = errno;
    std::clearerr(stdout);
    printError(octavel::messages::standardOutputNotWritten({error, std::system_category()}));
    return kExitFailed;
}

int run(const octavel::cli::Command& command)
{
    using namespace octavel::cli;
    if (const auto* conversion = std::get_if<ConvertCommand>(&command)) {
        return runWithProgress(*conversion, [](const auto& request, const auto& control) {
            return octavel::runConversion(request, control);
        });
    }
    if (const auto* reverse = std::get_if<ReverseCommand>(&command)) {
        return runWithProgress(*reverse, [](const auto& request, const auto& control) {
            return octavel::runReverse(request, control);
        });
    }
    if (const auto* table = std::get_if<ResourceTableCommand>(&command)) {
        return runWithProgress(*table, [](const auto& request, const auto& control) {
            return octavel::runResourceTable(request, control);
        });
    }
    if (std::holds_alternative<HelpCommand>(command)) {
        return printText(helpText());
    }
    if (std::holds_alternative<VersionCommand>(command)) {
        return printText(std::string("octavel-cli ") + OCTAVEL_VERSION + "\n");
    }
    printError(std::get<UsageError>(command).problem);
    std::fputs(octavel::translated("Try 'octavel-cli --help' for more information.\n"), stderr);
    return kExitUsage;
}

// A standard stream the caller left closed gets a descriptor that can be neither read nor
// written, and marks itself as ours: no file the run opens takes its number and is taken
// for it, and "-" then fails as it should.
void holdClosedStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int placeholder = ::open("/dev/null", O_PATH | O_CLOEXEC);
            if (placeholder >= 0 && placeholder != fd) {
                ::dup3(placeholder, fd, O_CLOEXEC);
                ::close(placeholder);
            }
        }
    }
}

std::terminate_handler libraryTermination = nullptr;

// Where memory is so short that the C++ library had none for its reserve of exceptions, the
// bad_alloc itself cannot be thrown, and the library ends the program with no exception
// active: it is the same shortage, said as for any other. The target is as it was; what the
// run had begun beside it is swept by the next run.
[[noreturn]] void endWithoutMemoryForAnException()
{
    if (std::current_exception() == nullptr) {
        std::fputs("octavel-cli: ", stderr);
        std::fputs(octavel::messages::outOfMemory(), stderr);
        std::fputs("\n", stderr);
        std::_Exit(kExitFailed);
    }
    libraryTermination();
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    libraryTermination = std::set_terminate(endWithoutMemoryForAnException);
    holdClosedStandardStreams();
    octavel::cli::speakTheUsersLanguage();
    try {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        return run(octavel::cli::parseCommandLine(arguments));
    } catch (const std::bad_alloc&) {
        // Outside a run, which reports its own; printed without asking for more memory.
        std::fputs("octavel-cli: ", stderr);
        std::fputs(octavel::messages::outOfMemory(), stderr);
        std::fputs("\n", stderr);
        return kExitFailed;
    }
}
