// octavel-cli during long runs: signals that cancel them, and the progress line.
#include "cli_runner.h"
#include "slow_source.h"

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

// Waits until the run has started writing: its temporary file stands beside the target.
bool waitForTemporaryFile(const testing::TemporaryDirectory& directory)
{
    // At most 1000 tries 10 ms apart, about ten seconds, so a program that never starts writing
    // fails the test instead of hanging it.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (const std::string& name : directory.names()) {
            // The prefix contains the target's name, so this works only for runs that write to
            // target.txt.
            if (name.starts_with(".target.txt.octavel-")) {
                return true;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(CliCancel, SignalsCancelTheRunAndKeepTheOldTarget)
{
    // The codes are 128 plus the signal's number: 2 gives 130, 15 gives 143. CliProcess reports
    // the same codes for a process killed by the signal, so it is the message below that shows the
    // program ended in its own way.
    for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        testing::TemporaryDirectory directory;
        const std::string target = directory.file("target.txt");
        writeFile(target, "old");
        SlowSource source(directory.file("source.fifo"));
        const testing::CliProcess cli({source.path(), target}, directory);
        // The signal must not be sent earlier: the test is about a run interrupted while it
        // writes.
        ASSERT_TRUE(waitForTemporaryFile(directory));
        ::kill(cli.pid(), signal);
        const testing::CliResult result = cli.wait();
        EXPECT_EQ(result.exitCode, exitCode);
        EXPECT_EQ(result.err, "octavel-cli: Abgebrochen: Ziel Datei nicht geschrieben\n");
        EXPECT_EQ(readFile(target), "old");
        // The temporary file must be gone. The runner's own capture files are gone too, because
        // wait() has deleted them, so this has to come after it.
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.fifo", "target.txt"}));
    }
}

// On a terminal a run of more than a second shows its progress, wiped at the end; with
// --quiet, or with standard error not a terminal, nothing.
TEST(CliCancel, ShowsProgressOnlyOnATerminal)
{
    const struct {
        std::vector<std::string> options;
        bool onTerminal;
        bool expectProgress;
    } cases[] = {{{}, true, true}, {{"--quiet"}, true, false}, {{}, false, false}};
    for (const auto& run : cases) {
        testing::TemporaryDirectory directory;
        SlowSource source(directory.file("source.fifo"));
        int terminal = -1;
        int terminalPeer = -1;
        // The program writes its standard error to the peer end, and the test reads it from the
        // other.
        ASSERT_EQ(::openpty(&terminal, &terminalPeer, nullptr, nullptr, nullptr), 0);
        std::vector<std::string> arguments = run.options;
        arguments.insert(arguments.end(), {source.path(), directory.file("target.txt")});
        // With -1 standard error goes to a file, and the terminal must stay empty.
        const testing::CliProcess cli(arguments, directory, "/dev/null",
                                      run.onTerminal ? terminalPeer : -1);
        ::close(terminalPeer);
        // Longer than the second after which progress appears; stopping the source sooner would
        // leave nothing to see.
        std::this_thread::sleep_for(1500ms);
        source.stop();
        const testing::CliResult result = cli.wait();
        std::string shown;
        char buffer[4096];
        ::fcntl(terminal, F_SETFL, O_NONBLOCK);
        // The program has ended by now, so all its output is waiting. The descriptor does not
        // block, so the loop ends once nothing is left.
        for (ssize_t count; (count = ::read(terminal, buffer, sizeof buffer)) > 0;) {
            shown.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(terminal);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(shown.find("MiB/s") != std::string::npos, run.expectProgress) << shown;
        if (run.expectProgress) {
            // Back to the start of the line, then erase to its end: this has to be the last thing
            // written.
            EXPECT_TRUE(shown.ends_with("\r\033[K")) << "the progress line was not wiped";
        }
    }
}

} // namespace
} // namespace octavel
