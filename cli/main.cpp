#include "command_line.h"
#include "conversion/conversion_run.h"
#include "program_info.h"
#include "progress_line.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSignalBase = 128;

octavel::CancelFlag cancelRequest;
volatile std::sig_atomic_t cancellingSignal = 0;

extern "C" void requestCancel(int signal)
{
    cancellingSignal = signal;
    cancelRequest.request();
}

// Without SA_RESTART, so that a wait on a pipe wakes up and sees the request.
void cancelOnSignals()
{
    struct sigaction action {};
    action.sa_handler = requestCancel;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) {
        sigaction(signal, &action, nullptr);
    }
}

void printError(const std::string& text)
{
    std::fprintf(stderr, "octavel-cli: %s\n", text.c_str());
}

int convert(const octavel::cli::ConvertCommand& command)
{
    cancelOnSignals();
    std::optional<octavel::cli::ProgressLine> progressLine;
    octavel::RunControl control{&cancelRequest, {}};
    if (!command.quiet && ::isatty(STDERR_FILENO)) {
        progressLine.emplace(stderr);
        control.progress = [&progressLine](std::uint64_t done, std::uint64_t expected) {
            progressLine->update(done, expected);
        };
    }
    const octavel::ConversionOutcome outcome = octavel::runConversion(command.request, control);
    progressLine.reset();
    switch (outcome.result) {
    case octavel::ConversionOutcome::Result::Done:
        return kExitDone;
    case octavel::ConversionOutcome::Result::Cancelled:
        printError(outcome.message);
        return kExitSignalBase + cancellingSignal;
    case octavel::ConversionOutcome::Result::Refused:
    case octavel::ConversionOutcome::Result::Failed:
        break;
    }
    printError(outcome.message);
    return kExitFailed;
}

int run(const octavel::cli::Command& command)
{
    using namespace octavel::cli;
    if (const auto* conversion = std::get_if<ConvertCommand>(&command)) {
        return convert(*conversion);
    }
    if (std::holds_alternative<HelpCommand>(command)) {
        std::fputs(helpText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
    }
    if (std::holds_alternative<VersionCommand>(command)) {
        std::printf("octavel-cli %s\n", OCTAVEL_VERSION);
        return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
    }
    printError(std::get<UsageError>(command).problem);
    std::fputs("Try 'octavel-cli --help' for more information.\n", stderr);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return run(octavel::cli::parseCommandLine(arguments));
}
