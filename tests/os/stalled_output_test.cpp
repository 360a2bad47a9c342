// Outputs that take no more bytes must not hold a run beyond a cancel.
#include "conversion/base/messages.h"
#include "conversion/os/same_file.h"
#include "conversion/run/conversion_run.h"
#include "support/child_process.h"
#include "support/cli_runner.h"
#include "support/stalled_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>

namespace octavel {
namespace {

using testing::OutputKind;
using testing::StalledOutput;

// Each run lists the endless /dev/zero into an output whose reader never reads, in a child
// process whose standard output is that output, and is cancelled once the output is full.
TEST(StalledOutput, CancelEndsARunWhoseOutputTakesNoMore)
{
    for (const OutputKind kind :
         {OutputKind::Pipe, OutputKind::Socket, OutputKind::Terminal, OutputKind::NamedFifo}) {
        SCOPED_TRACE(testing::nameOf(kind));
        const testing::TemporaryDirectory directory;
        const StalledOutput output(kind, directory);
        ASSERT_TRUE(output.isReady());
        const int status = testing::inChild([&] {
            const bool toStandardOutput = kind != OutputKind::NamedFifo;
            if (toStandardOutput && ::dup2(output.writeEnd(), STDOUT_FILENO) < 0) {
                return 2;
            }
            CancelFlag cancel;
            std::thread canceller([&] {
                output.waitUntilFull();
                cancel.request();
            });
            const RunOutcome outcome =
                runConversion("/dev/zero", toStandardOutput ? "-" : output.fifoPath(),
                              startupSettings(), NameConvention::CommandLine, {&cancel, {}});
            canceller.join();
            return outcome.result == RunOutcome::Result::Cancelled &&
                           outcome.message == messages::cancelledInPlace()
                       ? 0
                       : 1;
        });
        EXPECT_EQ(status, 0) << "the run was not cancelled";
        EXPECT_FALSE(output.sharedDescriptionIsNonBlocking());
    }
}

// Read and written by one run, a named FIFO would wait on itself for ever, under whatever
// names: it is one file. Pipes without a name, terminals and sockets are streams, exempt.
TEST(StalledOutput, OneFifoUnderTwoNamesIsOneFile)
{
    const testing::TemporaryDirectory directory;
    const std::string fifo = directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, directory.file("alias"));
    const int status = testing::inChild([&] {
        const RunOutcome outcome = runConversion(directory.file("alias"), fifo, startupSettings());
        return outcome.message == messages::sameFile() ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the FIFO under two names was not refused";

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    int terminal = -1;
    int terminalPeer = -1;
    ASSERT_EQ(::openpty(&terminal, &terminalPeer, nullptr, nullptr, nullptr), 0);
    const auto self = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };
    const struct {
        std::string sourceName;
        std::string targetName;
        bool sameFile;
    } cases[] = {
        {directory.file("alias"), fifo, true},
        {self(pipeEnds[0]), self(pipeEnds[1]), false},
        {self(sockets[0]), self(sockets[0]), false},
        {self(terminalPeer), "/dev/fd/" + std::to_string(terminalPeer), false},
    };
    for (const auto& names : cases) {
        EXPECT_EQ(wouldOverwriteSource(identityOfName(names.sourceName),
                                       identityOfName(names.targetName)),
                  names.sameFile)
            << names.sourceName << " and " << names.targetName;
    }
    EXPECT_FALSE(
        wouldOverwriteSource(identityOfDescriptor(pipeEnds[0]), identityOfDescriptor(pipeEnds[1])));
    for (const int fd :
         {pipeEnds[0], pipeEnds[1], sockets[0], sockets[1], terminal, terminalPeer}) {
        ::close(fd);
    }
}

// The same through octavel-cli, cancelled by each of its signals: `octavel-cli /dev/zero - |
// sleep 8` and the like.
TEST(StalledOutput, SignalsEndACommandLineRunWhoseOutputTakesNoMore)
{
    const struct {
        OutputKind kind;
        int signal;
        const char* targetName; // for the FIFO, its path
        // Another user's pipe, which octavel-cli cannot open afresh: it blocks in the write
        // until the signal interrupts it.
        bool asNobody;
        bool errorToo; // standard error is the stalled output as well
    } cases[] = {
        {OutputKind::Pipe, SIGINT, "-", false, false},
        {OutputKind::Pipe, SIGTERM, "/dev/stdout", false, false},
        {OutputKind::Socket, SIGTERM, "-", false, false},
        {OutputKind::Terminal, SIGHUP, "-", false, false},
        {OutputKind::NamedFifo, SIGINT, nullptr, false, false},
        {OutputKind::Pipe, SIGTERM, "-", true, false},
        {OutputKind::Pipe, SIGTERM, "-", false, true},
        {OutputKind::Terminal, SIGINT, "-", false, true},
    };
    const std::string whyNotAnotherUser =
        ::geteuid() != 0 ? "needs root, to be another user" : testing::whyNobodyCannotRunTheCli();
    std::string notRun;
    for (const auto& run : cases) {
        const std::string what = std::string(testing::nameOf(run.kind)) + " " +
                                 strsignal(run.signal) + (run.asNobody ? ", another user's" : "");
        SCOPED_TRACE(what);
        if (run.asNobody && !whyNotAnotherUser.empty()) {
            notRun += " [" + what + "]";
            continue;
        }
        const testing::TemporaryDirectory directory;
        const StalledOutput output(run.kind, directory);
        ASSERT_TRUE(output.isReady());
        testing::CliProcess cli({"/dev/zero", run.targetName ? run.targetName : output.fifoPath()},
                                directory,
                                {.output = output.writeEnd(),
                                 .error = run.errorToo ? output.writeEnd() : -1,
                                 .asNobody = run.asNobody});
        output.waitUntilFull();
        ::kill(cli.pid(), run.signal);
        const testing::CliResult result = cli.wait();
        EXPECT_EQ(result.exitCode, 128 + run.signal);
        EXPECT_TRUE(result.endedBySignal);
        EXPECT_EQ(result.err,
                  run.errorToo ? "" : "octavel-cli: Cancelled: target not completely written\n");
        EXPECT_FALSE(output.sharedDescriptionIsNonBlocking());
    }
    if (!notRun.empty()) {
        GTEST_SKIP() << "not run:" << notRun << ": " << whyNotAnotherUser;
    }
}

// The master side of a pseudo-terminal as standard output is written itself: opened afresh,
// it would be a new terminal that nobody reads.
TEST(StalledOutput, WritesAPseudoTerminalMasterItself)
{
    const testing::TemporaryDirectory directory;
    testing::writeFile(directory.file("source.bin"), "abc");
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    const testing::CliResult result =
        testing::runCli({directory.file("source.bin"), "-"}, directory, {.output = master});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::string received(64, '\0');
    ::fcntl(slave, F_SETFL, O_NONBLOCK);
    const ssize_t count = ::read(slave, received.data(), received.size());
    received.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    EXPECT_EQ(received, "0x61,0x62,0x63\r\n");
    ::close(master);
    ::close(slave);
}

} // namespace
} // namespace octavel
