#include "command_line.h"
#include "conversion/conversion_run.h"
#include "program_info.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printError(const std::string& text)
{
    std::fprintf(stderr, "octavel-cli: %s\n", text.c_str());
}

int run(const octavel::cli::Command& command)
{
    using namespace octavel::cli;
    if (const auto* convert = std::get_if<ConvertCommand>(&command)) {
        const octavel::ConversionOutcome outcome =
            octavel::runConversion(convert->sourceName, convert->targetName, convert->settings,
                                   octavel::DashName::MeansStandardStream);
        if (outcome.result == octavel::ConversionOutcome::Result::Done) {
            return kExitDone;
        }
        printError(outcome.message);
        return kExitFailed;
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
