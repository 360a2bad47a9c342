#include "conversion/base/messages.h"
#include "conversion/run/conversion_run.h"
#include "support/child_process.h"
#include "support/reference_listing.h"
#include "support/temporary_directory.h"

#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace octavel {
namespace {

namespace fs = std::filesystem;
using Result = RunOutcome::Result;
using testing::countingBytes;
using testing::readFile;
using testing::referenceListing;
using testing::TemporaryDirectory;
using testing::writeFile;

class ConversionRun : public ::testing::Test {
protected:
    TemporaryDirectory directory;
    std::string source = directory.file("source.bin");
    std::string target = directory.file("target.txt");
};

TEST_F(ConversionRun, RefusesMissingAndIdenticalNamesInOrderWithoutTouchingAFile)
{
    writeFile(source, "MZ");
    const struct {
        std::string sourceName;
        std::string targetName;
        std::string_view message;
    } cases[] = {
        {"", "", messages::kNoSource},
        {"", target, messages::kNoSource},
        {source, "", messages::kNoTarget},
        {source, source, messages::kSameFile},
        {directory.file("missing"), directory.file("missing"), messages::kSameFile},
        {directory.path().string() + "/./source.bin", source, messages::kSameFile},
        {source, directory.path().string() + "//source.bin", messages::kSameFile},
    };
    for (const auto& refusal : cases) {
        const RunOutcome outcome =
            runConversion(refusal.sourceName, refusal.targetName, startupSettings());
        EXPECT_EQ(outcome.result, Result::Refused);
        EXPECT_EQ(outcome.message, refusal.message);
    }
    EXPECT_EQ(directory.names(), std::vector<std::string>{"source.bin"});
    EXPECT_EQ(readFile(source), "MZ");
}

TEST_F(ConversionRun, RefusesATargetThatLinksToTheSource)
{
    writeFile(source, "MZ");
    fs::create_symlink(source, directory.file("symbolic"));
    fs::create_hard_link(source, directory.file("hard"));
    for (const std::string& link : {directory.file("symbolic"), directory.file("hard")}) {
        EXPECT_EQ(runConversion(source, link, startupSettings()).message, messages::kSameFile);
        EXPECT_EQ(runConversion(link, source, startupSettings()).message, messages::kSameFile);
    }
    EXPECT_EQ(readFile(source), "MZ");
}

TEST_F(ConversionRun, WritesTheListingAndReportsDone)
{
    const std::vector<std::uint8_t> bytes = countingBytes(1000);
    writeFile(source, bytes);
    writeFile(target, std::string(100000, 'o')); // an existing, longer target is overwritten
    const RunOutcome outcome = runConversion(source, target, resetSettings());
    EXPECT_EQ(outcome.result, Result::Done);
    EXPECT_EQ(outcome.message, messages::kDone);
    EXPECT_EQ(outcome.bytes, 1000U);
    EXPECT_EQ(readFile(target), referenceListing(bytes, resetSettings()));
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
}

TEST_F(ConversionRun, ListsAnEmptySourceAsAnEmptyTarget)
{
    writeFile(source, "");
    writeFile(target, "old");
    EXPECT_EQ(runConversion(source, target, startupSettings()).result, Result::Done);
    EXPECT_EQ(readFile(target), "");
}

TEST_F(ConversionRun, KeepsTheTargetsPermissionsAndLinks)
{
    writeFile(source, "MZ");
    writeFile(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directory(directory.file("sub"));
    fs::create_symlink("../target.txt", directory.file("sub/link.txt"));

    ASSERT_EQ(runConversion(source, directory.file("sub/link.txt"), startupSettings()).result,
              Result::Done);
    EXPECT_TRUE(fs::is_symlink(directory.file("sub/link.txt")));
    EXPECT_EQ(readFile(target), "0x4D,0x5A\r\n");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "sub", "target.txt"}));
}

TEST_F(ConversionRun, WritesDevicesAndPipesInPlace)
{
    writeFile(source, "MZ");
    EXPECT_EQ(runConversion(source, "/dev/null", startupSettings()).result, Result::Done);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const std::string fifo = directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = readFile(fifo); });
    EXPECT_EQ(runConversion(source, fifo, startupSettings()).result, Result::Done);
    reader.join();
    EXPECT_EQ(received, "0x4D,0x5A\r\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(ConversionRun, ReportsEachFailureByFileAndReasonAndKeepsTheOldTarget)
{
    writeFile(source, "MZ");
    writeFile(target, "old");
    fs::create_directory(directory.file("folder"));
    const struct {
        std::string sourceName;
        std::string targetName;
        std::string message;
    } cases[] = {
        {directory.file("missing.bin"), target,
         messages::sourceNotOpened(directory.file("missing.bin"),
                                   std::make_error_code(std::errc::no_such_file_or_directory))},
        {directory.file("folder"), target,
         messages::sourceNotOpened(directory.file("folder"),
                                   std::make_error_code(std::errc::is_a_directory))},
        {source, directory.file("no/such/folder.txt"),
         messages::targetNotCreated(directory.file("no/such/folder.txt"),
                                    std::make_error_code(std::errc::no_such_file_or_directory))},
        {source, directory.file("folder"),
         messages::targetNotCreated(directory.file("folder"),
                                    std::make_error_code(std::errc::is_a_directory))},
        {source, "/dev/full",
         messages::targetNotWritten("/dev/full",
                                    std::make_error_code(std::errc::no_space_on_device))},
    };
    for (const auto& failure : cases) {
        const RunOutcome outcome =
            runConversion(failure.sourceName, failure.targetName, startupSettings());
        EXPECT_EQ(outcome.result, Result::Failed);
        EXPECT_EQ(outcome.message, failure.message);
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"folder", "source.bin", "target.txt"}));
}

TEST_F(ConversionRun, ExplainsTheFailureMessages)
{
    EXPECT_EQ(messages::sourceNotRead("a.bin", std::make_error_code(std::errc::io_error)),
              "Quell Datei \"a.bin\" kann nicht gelesen werden: Input/output error");
    EXPECT_EQ(
        messages::targetNotWritten("a.txt", std::make_error_code(std::errc::no_space_on_device)),
        "Ziel Datei \"a.txt\" kann nicht geschrieben werden: No space left on device");
}

// A disk that fills up in the middle of a run, made with a file size limit in a child process.
TEST_F(ConversionRun, LeavesTheOldTargetWhenTheDiskFillsUp)
{
    writeFile(source, countingBytes(1 << 20));
    writeFile(target, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const RunOutcome outcome = runConversion(source, target, startupSettings());
        const bool expected =
            outcome.message ==
            messages::targetNotWritten(target, std::make_error_code(std::errc::file_too_large));
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run did not report the full disk";
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
}

// However late the cancel, before the listing takes the target's name it wins: an old target
// stays, and a new one is never made.
TEST_F(ConversionRun, CancelledRunLeavesTheOldTarget)
{
    const std::vector<std::uint8_t> bytes = countingBytes(8 << 20);
    writeFile(source, bytes);
    const struct {
        const char* what;
        bool oldTarget;
        bool whenAllIsListed; // otherwise at once
    } cases[] = {
        {"in the middle", true, false},
        {"once all is listed", true, true},
        {"once all is listed, for a new target", false, true},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.what);
        fs::remove(target);
        if (run.oldTarget) {
            writeFile(target, "old");
        }
        CancelFlag cancel;
        const RunControl control{&cancel, [&](std::uint64_t done, std::uint64_t) {
                                     if (!run.whenAllIsListed || done == bytes.size()) {
                                         cancel.request();
                                     }
                                 }};
        const RunOutcome outcome =
            runConversion(source, target, startupSettings(), NameConvention::PlainFiles, control);
        EXPECT_EQ(outcome.result, Result::Cancelled);
        EXPECT_EQ(outcome.message, messages::kCancelled);
        EXPECT_EQ(fs::exists(target) ? readFile(target) : "none", run.oldTarget ? "old" : "none");
        EXPECT_EQ(directory.names(), run.oldTarget
                                         ? (std::vector<std::string>{"source.bin", "target.txt"})
                                         : std::vector<std::string>{"source.bin"});
    }
}

// A pipe that delivers nothing more must not keep a cancelled run waiting.
TEST_F(ConversionRun, CancelReachesARunWaitingOnAPipe)
{
    const std::string fifo = directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CancelFlag cancel;
    std::promise<void> runEnded;
    std::thread feeder([&, ended = runEnded.get_future()] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_EQ(::write(fd, "MZ", 2), 2);
        // Once the run has taken them, it waits for more.
        const auto deadline = std::chrono::steady_clock::now() + testing::kChildDeadline;
        for (int waiting = 2; waiting > 0 && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ::ioctl(fd, FIONREAD, &waiting);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.request();
        // Held open until the run ends: a run that ignored the cancel would end only at the
        // close, as Done.
        ended.wait_for(testing::kChildDeadline);
        ::close(fd);
    });
    const RunOutcome outcome =
        runConversion(fifo, target, startupSettings(), NameConvention::PlainFiles, {&cancel, {}});
    runEnded.set_value();
    feeder.join();
    EXPECT_EQ(outcome.result, Result::Cancelled);
    EXPECT_FALSE(fs::exists(target));
}

// A pipe whose other end never comes must not hold the run beyond a cancel, and one whose
// writer comes late is read, not taken for empty.
TEST_F(ConversionRun, WaitsForThePipesOtherEndUntilCancelled)
{
    const std::string fifo = directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeFile(source, "MZ");
    for (const auto& [sourceName, targetName] :
         {std::pair{fifo, target}, std::pair{source, fifo}}) {
        CancelFlag cancel;
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel.request();
        });
        const RunOutcome outcome = runConversion(sourceName, targetName, startupSettings(),
                                                 NameConvention::PlainFiles, {&cancel, {}});
        canceller.join();
        EXPECT_EQ(outcome.result, Result::Cancelled) << outcome.message;
    }

    std::thread lateWriter([&fifo] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        writeFile(fifo, "MZ");
    });
    CancelFlag unused;
    const RunOutcome outcome =
        runConversion(fifo, target, startupSettings(), NameConvention::PlainFiles, {&unused, {}});
    lateWriter.join();
    EXPECT_EQ(outcome.result, Result::Done);
    EXPECT_EQ(readFile(target), "0x4D,0x5A\r\n");
}

// The rename that replaces a target would get past its missing write permission; the run must
// refuse as writing in place would. Root may write anything, so as root the run is made by a
// child that has given up root.
TEST_F(ConversionRun, RefusesAReadOnlyTarget)
{
    writeFile(source, "MZ");
    writeFile(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    constexpr uid_t kNobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(directory.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        if (const std::string whyNot = testing::whyNobodyCannotReach(target); !whyNot.empty()) {
            GTEST_SKIP() << whyNot;
        }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asRoot && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(2);
        }
        const RunOutcome outcome = runConversion(source, target, startupSettings());
        ::_exit(outcome.message == messages::targetNotCreated(
                                       target, std::make_error_code(std::errc::permission_denied))
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the read-only target was not refused";
    EXPECT_EQ(readFile(target), "old");
}

} // namespace
} // namespace octavel
