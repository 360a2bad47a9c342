// octavel-cli during long runs: signals that cancel or end them, and the progress line.
#include "support/cli_runner.h"
#include "support/slow_source.h"
#include "support/strace_runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <thread>

namespace octavel {
namespace {

using namespace std::chrono_literals;
using testing::readFile;
using testing::SlowSource;
using testing::writeFile;

// However the process ends in the middle of a run, the old target stays as it was and
// nothing is left beside it. SIGINT, SIGTERM and SIGHUP (a closed terminal) cancel the run,
// which then ends by the same signal, so that the shell sees it; the others end the process
// at once, with the new file that has no name yet. Where the file system makes no such files,
// a cancel still removes the hidden temporary one.
TEST(CliCancel, SignalsLeaveTheOldTargetAndNothingBeside)
{
    const struct {
        int signal;
        bool cancels;
        bool withoutUnnamedFiles;
    } cases[] = {
        {SIGINT, true, false},   {SIGTERM, true, false},  {SIGHUP, true, false},
        {SIGINT, true, true},    {SIGTERM, true, true},   {SIGHUP, true, true},
        {SIGKILL, false, false}, {SIGQUIT, false, false}, {SIGABRT, false, false},
        {SIGUSR1, false, false}, {SIGALRM, false, false}, {SIGPIPE, false, false},
    };
    for (const auto& death : cases) {
        SCOPED_TRACE(std::string(strsignal(death.signal)) +
                     (death.withoutUnnamedFiles ? ", without unnamed files" : ""));
        testing::TemporaryDirectory directory;
        const std::string target = directory.file("target.txt");
        writeFile(target, "old");
        SlowSource source(directory.file("source.fifo"));
        testing::CliProcess cli({source.path(), target}, directory,
                                {.withoutUnnamedFiles = death.withoutUnnamedFiles});
        ASSERT_TRUE(testing::waitUntilWriting(cli.pid(), directory));
        ::kill(cli.pid(), death.signal);
        const testing::CliResult result = cli.wait();
        EXPECT_EQ(result.exitCode, 128 + death.signal);
        EXPECT_TRUE(result.endedBySignal);
        EXPECT_EQ(result.err,
                  death.cancels ? "octavel-cli: Cancelled: target file not written\n" : "");
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.fifo", "target.txt"}));
    }
}

// A cancel that comes before the listing takes the target's name wins, however late: during
// the sync that puts it on the disk, it leaves the old target. A death between the hidden
// name and the rename leaves that name behind, and the next run that replaces the target
// removes it. With a header, its sync comes first and the target's second, and a cancel
// during either leaves both as they were.
TEST(CliCancel, SignalsAtTheEndOfARun)
{
    if (!testing::straceWorks()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const struct {
        const char* what;
        const char* injected;
        int exitCode;
        std::size_t namesLeft; // beside the source, the target and the header
        bool withHeader;
    } cases[] = {
        {"SIGTERM during the final sync", "fdatasync:signal=TERM", 128 + SIGTERM, 0, false},
        {"SIGINT during the final sync", "fdatasync:signal=INT", 128 + SIGINT, 0, false},
        {"SIGHUP during the final sync", "fdatasync:signal=HUP", 128 + SIGHUP, 0, false},
        {"SIGTERM as the new file is named", "linkat:signal=TERM", 128 + SIGTERM, 0, false},
        {"SIGKILL at the rename", "renameat,renameat2:signal=KILL", 128 + SIGKILL, 1, false},
        {"SIGINT during the header's sync", "fdatasync:signal=INT:when=1", 128 + SIGINT, 0, true},
        {"SIGTERM during the target's sync, after the header's", "fdatasync:signal=TERM:when=2",
         128 + SIGTERM, 0, true},
        {"SIGKILL at the first rename", "renameat,renameat2:signal=KILL:when=1", 128 + SIGKILL, 2,
         true},
    };
    const std::string sourceBytes(1 << 16, 'M');
    for (const auto& end : cases) {
        SCOPED_TRACE(end.what);
        testing::TemporaryDirectory directory;
        const std::string source = directory.file("source.bin");
        const std::string target = directory.file("target.txt");
        const std::string header = directory.file("asset.h");
        writeFile(source, sourceBytes);
        writeFile(target, "old");
        std::vector<std::string> arguments = {source, target};
        std::vector<std::string> names = {"source.bin", "target.txt"};
        if (end.withHeader) {
            writeFile(header, "old header");
            arguments.insert(arguments.begin(), {"--c-array=asset", "--header", header});
            names.insert(names.begin(), "asset.h");
        }
        EXPECT_EQ(testing::runUnderStrace(
                      {"-o", "/dev/null", "-e", std::string("inject=") + end.injected}, arguments),
                  end.exitCode);
        EXPECT_EQ(readFile(target), "old");
        if (end.withHeader) {
            EXPECT_EQ(readFile(header), "old header");
        }
        EXPECT_EQ(directory.names().size(), names.size() + end.namesLeft);

        const testing::CliResult next = testing::runCli(arguments, directory);
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(directory.names(), names);
    }
    // Into a stream, a cancel at the last write wins as well: the shell must see it.
    testing::TemporaryDirectory directory;
    writeFile(directory.file("source.bin"), "MZ");
    EXPECT_EQ(testing::runUnderStrace({"-o", "/dev/null", "-e", "inject=write:signal=TERM:when=1"},
                                      {directory.file("source.bin"), "-"}),
              128 + SIGTERM);
}

// A signal ignored by whoever started octavel-cli, as nohup ignores SIGHUP, stays ignored: the
// run goes on and writes its listing.
TEST(CliCancel, SignalsIgnoredAtTheStartStayIgnored)
{
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        testing::TemporaryDirectory directory;
        const std::string target = directory.file("target.txt");
        SlowSource source(directory.file("source.fifo"));
        testing::CliProcess cli({source.path(), target}, directory, {.ignoredSignals = {signal}});
        ASSERT_TRUE(source.waitForReader());
        ::kill(cli.pid(), signal);
        source.stop();
        const testing::CliResult result = cli.wait();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(readFile(target).starts_with("0x78,0x78,"));
    }
}

// On a terminal a run of more than a second shows its progress, wiped at the end; with
// --quiet, with standard error not a terminal, or with the listing going to that terminal
// (where the progress would be mixed into it), nothing.
TEST(CliCancel, ShowsProgressOnlyOnATerminal)
{
    enum class Listing { ToAFile, ToStandardOutput, ToDevTty };
    const struct {
        std::vector<std::string> options;
        bool onTerminal;
        Listing listing;
        bool expectProgress;
    } cases[] = {
        {{}, true, Listing::ToAFile, true},   {{"--quiet"}, true, Listing::ToAFile, false},
        {{}, false, Listing::ToAFile, false}, {{}, true, Listing::ToStandardOutput, false},
        {{}, true, Listing::ToDevTty, false},
    };
    for (const auto& run : cases) {
        testing::TemporaryDirectory directory;
        SlowSource source(directory.file("source.fifo"));
        int terminal = -1;
        int terminalPeer = -1;
        ASSERT_EQ(::openpty(&terminal, &terminalPeer, nullptr, nullptr, nullptr), 0);
        std::string shown;
        std::atomic<bool> progressShown{false};
        std::thread reader([&shown, &progressShown, terminal] {
            char buffer[4096];
            // Ends once every descriptor of the other side is closed.
            for (ssize_t count; (count = ::read(terminal, buffer, sizeof buffer)) > 0;) {
                shown.append(buffer, static_cast<std::size_t>(count));
                progressShown = progressShown || shown.find("B/s") != std::string::npos;
            }
        });
        const std::string target = run.listing == Listing::ToStandardOutput ? "-"
                                   : run.listing == Listing::ToDevTty
                                       ? "/dev/tty"
                                       : directory.file("target.txt");
        std::vector<std::string> arguments = run.options;
        arguments.insert(arguments.end(), {source.path(), target});
        testing::CliProcess cli(
            arguments, directory,
            {.output = run.listing == Listing::ToStandardOutput ? terminalPeer : -1,
             .error = run.onTerminal ? terminalPeer : -1,
             .standardErrorIsItsTerminal = run.listing == Listing::ToDevTty});
        ::close(terminalPeer);
        ASSERT_TRUE(source.waitForReader());
        // Progress shows after a second of the run; a run that shows none is given longer.
        if (run.expectProgress) {
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while (!progressShown && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(10ms);
            }
        } else {
            std::this_thread::sleep_for(1500ms);
        }
        source.stop();
        const testing::CliResult result = cli.wait();
        reader.join();
        ::close(terminal);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(shown.find("B/s") != std::string::npos, run.expectProgress);
        if (run.expectProgress) {
            EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the progress line was not wiped";
        }
        if (run.listing != Listing::ToAFile) {
            EXPECT_TRUE(shown.starts_with("0x78,0x78,"))
                << "the listing did not reach the terminal";
        }
    }
}

} // namespace
} // namespace octavel
