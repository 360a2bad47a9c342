/*
 * Runs conversions against real files, links, pipes and devices, and checks both the reported
 * outcome and what is left on disk. The fixture hands out names inside a temporary directory, and
 * a test creates just the files it needs, so a missing source or target is the starting state. A
 * test then calls runConversion, compares the result or message with the text built by the
 * messages functions, and reads the files and directory names back, which exposes a changed old
 * target or a leftover extra file. Cancels arrive through a CancelFlag that a progress callback or
 * a second thread sets during the run. Conditions that would harm the test process itself, such as
 * a file size limit or giving up root, are set up in a forked child that answers through its exit
 * status. The derived fixture repeats the scheme with a whole request, where one run writes a
 * definition and a header that must change together or not at all.
 */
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
    // Must stay ahead of the two names below, because members are initialised in declaration order
    // and both initialisers call it.
    TemporaryDirectory directory;
    std::string source = directory.file("source.bin");
    std::string target = directory.file("target.txt");
};

TEST_F(ConversionRun, RefusesMissingAndIdenticalNamesInOrderWithoutTouchingAFile)
{
    writeFile(source, "MZ");
    // The rows also fix which refusal wins. With both names empty the source is reported, and two
    // equal names of a file that does not exist give the same-file message, not a failure to open.
    // The last two rows spell one path differently, with "/./" and "//", so comparing the names as
    // text would not be enough.
    const struct {
        std::string sourceName;
        std::string targetName;
        std::string_view message;
    } cases[] = {
        {"", "", messages::noSource()},
        {"", target, messages::noSource()},
        {source, "", messages::noTarget()},
        {source, source, messages::sameFile()},
        {directory.file("missing"), directory.file("missing"), messages::sameFile()},
        {directory.path().string() + "/./source.bin", source, messages::sameFile()},
        {source, directory.path().string() + "//source.bin", messages::sameFile()},
    };
    for (const auto& refusal : cases) {
        const RunOutcome outcome =
            runConversion(refusal.sourceName, refusal.targetName, startupSettings());
        EXPECT_EQ(outcome.result, Result::Refused);
        EXPECT_EQ(outcome.message, refusal.message);
    }
    // A run that opened its target before checking the names would leave "missing" or another new
    // entry here.
    EXPECT_EQ(directory.names(), std::vector<std::string>{"source.bin"});
    EXPECT_EQ(readFile(source), "MZ");
}

TEST_F(ConversionRun, RefusesATargetThatLinksToTheSource)
{
    writeFile(source, "MZ");
    // Neither link can be recognised by its name. The symbolic one can be resolved to the source's
    // path, but the hard one is an equal second name for the same file, so only the file's
    // identity gives it away. Both directions are tried because either argument may be the link.
    fs::create_symlink(source, directory.file("symbolic"));
    fs::create_hard_link(source, directory.file("hard"));
    for (const std::string& link : {directory.file("symbolic"), directory.file("hard")}) {
        EXPECT_EQ(runConversion(source, link, startupSettings()).message, messages::sameFile());
        EXPECT_EQ(runConversion(link, source, startupSettings()).message, messages::sameFile());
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
    EXPECT_EQ(outcome.message, messages::done());
    EXPECT_EQ(outcome.bytes, 1000U);
    // The expected text is built separately from the same bytes, so both calls need the same
    // settings. The old 100000 characters would show up here if any tail of them survived.
    EXPECT_EQ(readFile(target), referenceListing(bytes, resetSettings()));
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
}

TEST_F(ConversionRun, ListsAnEmptySourceAsAnEmptyTarget)
{
    writeFile(source, "");
    writeFile(target, "old");
    // No bytes to list still counts as success, and the old text has to go: the target ends up
    // empty, not untouched.
    EXPECT_EQ(runConversion(source, target, startupSettings()).result, Result::Done);
    EXPECT_EQ(readFile(target), "");
}

TEST_F(ConversionRun, KeepsTheTargetsPermissionsAndLinks)
{
    writeFile(source, "MZ");
    writeFile(target, "old");
    // Mode 0640 differs from the 0644 a new file gets under the common umask of 022, so a
    // replacement file that did not take over the old mode would be noticed below.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directory(directory.file("sub"));
    // A relative link is resolved from the directory that holds it, so from "sub" this leads back
    // to the target. The run is given the link and must write the file behind it, leaving the link
    // itself a link.
    fs::create_symlink("../target.txt", directory.file("sub/link.txt"));

    ASSERT_EQ(runConversion(source, directory.file("sub/link.txt"), startupSettings()).result,
              Result::Done);
    EXPECT_TRUE(fs::is_symlink(directory.file("sub/link.txt")));
    EXPECT_EQ(readFile(target), "0x4D,0x5A\r\n");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The entry inside "sub" is not expected here, as the names cover the top level alone.
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "sub", "target.txt"}));
}

TEST_F(ConversionRun, WritesDevicesAndPipesInPlace)
{
    writeFile(source, "MZ");
    EXPECT_EQ(runConversion(source, "/dev/null", startupSettings()).result, Result::Done);
    // Putting a finished file under the target's name, as is done for a regular file, would turn
    // the device into a plain file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const std::string fifo = directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for reading blocks until a writer opens it, so the reader needs its own
    // thread. Its string may be looked at only after the join.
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
    // The message tells which file failed and at which step. A directory can be opened for reading
    // on Linux and fails only when read, yet it is expected as a source that was not opened.
    // "/dev/full" opens normally and rejects the data with "no space", so it gives a write
    // failure, not a creation failure.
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
    // Other tests build their expected text with these same functions and would not notice a
    // change of wording, so the full sentences are spelled out here. The part after the colon is
    // the system's own text for the error code.
    EXPECT_EQ(messages::sourceNotRead("a.bin", std::make_error_code(std::errc::io_error)),
              "Source file \"a.bin\" cannot be read: Input/output error");
    EXPECT_EQ(
        messages::targetNotWritten("a.txt", std::make_error_code(std::errc::no_space_on_device)),
        "Target file \"a.txt\" cannot be written: No space left on device");
}

// A disk that fills up in the middle of a run, made with a file size limit in a child process.
TEST_F(ConversionRun, LeavesTheOldTargetWhenTheDiskFillsUp)
{
    // The source has 1048576 bytes and the limit set below is the same number. At about five
    // characters a byte, as in "0x4D,", the listing reaches the limit after roughly a fifth of the
    // source.
    writeFile(source, countingBytes(1 << 20));
    writeFile(target, "old");
    // A lowered hard limit cannot be raised again without privilege and would hit every later
    // test, so only the child gets it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process at the first write past the limit. Ignored, it
        // lets the write fail with "file too large", which the run can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // An assertion failing in the child would not reach the parent's test result, so the
        // verdict travels as the exit status. Leaving with _exit also skips the destructors and
        // exit handlers copied from the parent, which still needs the directory.
        const RunOutcome outcome = runConversion(source, target, startupSettings());
        const bool expected =
            outcome.message ==
            messages::targetNotWritten(target, std::make_error_code(std::errc::file_too_large));
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so that is checked first; a child
    // killed by a signal counts as a failure.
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
        // Removing a file that is not there is no error, so this gives each case the same start
        // whatever the one before left.
        fs::remove(target);
        if (run.oldTarget) {
            writeFile(target, "old");
        }
        CancelFlag cancel;
        // The first case asks for the cancel at every progress report, starting with the first.
        // The others wait until the count of bytes done reaches the full 8388608, when only
        // putting the listing in place remains.
        const RunControl control{&cancel, [&](std::uint64_t done, std::uint64_t) {
                                     if (!run.whenAllIsListed || done == bytes.size()) {
                                         cancel.request();
                                     }
                                 }};
        const RunOutcome outcome =
            runConversion(source, target, startupSettings(), NameConvention::PlainFiles, control);
        EXPECT_EQ(outcome.result, Result::Cancelled);
        EXPECT_EQ(outcome.message, messages::cancelled());
        // "none" stands for a missing file, so one comparison covers both the kept old target and
        // the new one that must not appear.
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
    // Tells the feeder that the run has returned, so that it can close its end of the pipe.
    std::promise<void> runEnded;
    // The future is taken while the lambda is being built, on this thread, before the feeder
    // starts. The flag and the pipe's name are captured by reference and outlive the thread
    // because it is joined below.
    std::thread feeder([&, ended = runEnded.get_future()] {
        // Blocks until the run opens the pipe for reading.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_EQ(::write(fd, "MZ", 2), 2);
        // Once the run has taken them, it waits for more.
        const auto deadline = std::chrono::steady_clock::now() + testing::kChildDeadline;
        // Starts at 2 for the two bytes just written. FIONREAD then stores how many are still
        // unread, so the loop ends at 0, or at the deadline if the run never takes them.
        for (int waiting = 2; waiting > 0 && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ::ioctl(fd, FIONREAD, &waiting);
        }
        // An empty pipe shows only that the bytes were taken. The pause gives the run time to come
        // back and block on the next read, which is the state the cancel has to break.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.request();
        // Held open until the run ends: a run that ignored the cancel would end only at the
        // close, as Done.
        ended.wait_for(testing::kChildDeadline);
        ::close(fd);
    });
    const RunOutcome outcome =
        runConversion(fifo, target, startupSettings(), NameConvention::PlainFiles, {&cancel, {}});
    // Must come before the join: the feeder holds the pipe open until this is set, and joining
    // first would wait out its whole deadline.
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
    // The first pair has a pipe as source that nobody writes to, the second a pipe as target that
    // nobody reads. In both, a plain blocking open would never return.
    for (const auto& [sourceName, targetName] :
         {std::pair{fifo, target}, std::pair{source, fifo}}) {
        CancelFlag cancel;
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel.request();
        });
        const RunOutcome outcome = runConversion(sourceName, targetName, startupSettings(),
                                                 NameConvention::PlainFiles, {&cancel, {}});
        // The thread refers to this round's flag, so it has to finish before the flag goes out of
        // scope.
        canceller.join();
        EXPECT_EQ(outcome.result, Result::Cancelled) << outcome.message;
    }

    // A non-blocking read from a pipe that no writer has opened yet returns 0, just like the end
    // of a file. A run that took this for the end would finish within the 200 milliseconds with an
    // empty listing.
    std::thread lateWriter([&fifo] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        writeFile(fifo, "MZ");
    });
    // Never requested. It is passed so that the run waits in the way a cancellable one does.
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
        // Owning the directory and the target, the child would be allowed to rename a new file
        // over the old one. That leaves the target's read-only mode as the one reason to refuse.
        ASSERT_EQ(::chown(directory.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        // Owning the file does not help if a directory further up is closed to that user. The run
        // would then fail for another reason, so the test is skipped.
        if (const std::string whyNot = testing::whyNobodyCannotReach(target); !whyNot.empty()) {
            GTEST_SKIP() << whyNot;
        }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Status 2 keeps a failed setup apart from status 1, a wrong outcome, though the
        // parent fails on either.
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

// A declaration's run with a header of its declarations beside it.
class HeaderRun : public ConversionRun {
protected:
    // Builds the request from the fixture's names and returns it by value, so a test can still
    // change single fields, such as the source or target name, before the run. The initialiser is
    // positional and has to follow the field order of ConversionRequest.
    [[nodiscard]] ConversionRequest request(const std::string& headerName,
                                            CArrayDeclaration declaration = {.name = "asset"}) const
    {
        ConversionRequest declared{source,
                                   target,
                                   ListingFormat(startupSettings()),
                                   SourceRange{},
                                   NameConvention::PlainFiles,
                                   headerName};
        // The expected headers in the tests end their lines with "\n" alone.
        declared.format.lineEnd = LineEnd::Lf;
        declared.format.declaration = std::move(declaration);
        return declared;
    }

    std::string header = directory.file("asset.h");
};

TEST_F(HeaderRun, WritesTheDefinitionAndTheHeaderWithTheArraysSize)
{
    writeFile(source, "MZ");
    writeFile(header, "old header");
    // Changes every choice that shows in the header. String literals add a closing 0, so the two
    // source bytes make an array of 3; mutability drops the const; and the size_t length brings in
    // the stddef.h include.
    CArrayDeclaration likeXxd{.name = "asset"};
    likeXxd.form = CArrayDeclaration::Form::StringLiterals;
    likeXxd.isMutable = true;
    likeXxd.lengthType = CArrayDeclaration::LengthType::SizeT;
    // The outer #else is what a second inclusion reaches: it repeats the array's declaration and
    // leaves out the length.
    const struct {
        CArrayDeclaration declaration;
        std::string text;
    } cases[] = {
        {CArrayDeclaration{.name = "asset"},
         "#ifndef OCTAVEL_DECLARES_asset\n#define OCTAVEL_DECLARES_asset\n#ifdef __cplusplus\n"
         "extern \"C\" const unsigned char asset[2];\n"
         "extern \"C\" const unsigned long long asset_len;\n#else\n"
         "extern const unsigned char asset[2];\nextern const unsigned long long asset_len;\n"
         "#endif\n#else\nextern const unsigned char asset[2];\n#endif\n"},
        // The size counts the 0 after the bytes, and the type is the definition's.
        {likeXxd,
         "#ifndef OCTAVEL_DECLARES_asset\n#define OCTAVEL_DECLARES_asset\n#include <stddef.h>\n"
         "#define OCTAVEL_NUL_TERMINATED_asset\n"
         "#ifdef __cplusplus\nextern \"C\" unsigned char asset[3];\n"
         "extern \"C\" size_t asset_len;\n#else\nextern unsigned char asset[3];\n"
         "extern size_t asset_len;\n#endif\n#else\nextern unsigned char asset[3];\n#endif\n"},
    };
    for (const auto& example : cases) {
        const ConversionRequest declared = request(header, example.declaration);
        const RunOutcome outcome = runConversion(declared);
        EXPECT_EQ(outcome.result, Result::Done) << outcome.message;
        EXPECT_EQ(readFile(header), example.text);
        // The definition is the one written without a header.
        ConversionRequest alone = declared;
        alone.targetName = directory.file("alone.txt");
        // An empty header name asks for a run without a header.
        alone.headerName.clear();
        ASSERT_EQ(runConversion(alone).result, Result::Done);
        EXPECT_EQ(readFile(target), readFile(alone.targetName));
        // Has to go before the names are checked, and leaves the next case the same set of files.
        fs::remove(alone.targetName);
        EXPECT_EQ(directory.names(),
                  (std::vector<std::string>{"asset.h", "source.bin", "target.txt"}));
    }
}

TEST_F(HeaderRun, RefusesAHeaderThatIsTheSourceOrTheTargetWithoutTouchingAFile)
{
    writeFile(source, "MZ");
    fs::create_symlink(source, directory.file("to-source"));
    const std::string newTarget = directory.file("new.h");
    // A source is found through its link as in the two-file runs. Two outputs that share a name
    // get a message of their own, and as that file does not exist there is no file identity to
    // compare, so the paths themselves must be matched.
    const struct {
        std::string targetName;
        std::string headerName;
        std::string_view message;
    } cases[] = {
        {target, source, messages::sameFile()},
        {target, directory.file("to-source"), messages::sameFile()},
        {newTarget, newTarget, messages::sameTargets()},
        // Two names of one file that does not exist yet.
        {newTarget, directory.path().string() + "/./new.h", messages::sameTargets()},
    };
    for (const auto& refusal : cases) {
        ConversionRequest declared = request(refusal.headerName);
        declared.targetName = refusal.targetName;
        const RunOutcome outcome = runConversion(declared);
        EXPECT_EQ(outcome.result, Result::Refused) << refusal.headerName;
        EXPECT_EQ(outcome.message, refusal.message) << refusal.headerName;
    }
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "to-source"}));
    EXPECT_EQ(readFile(source), "MZ");
}

// Neither file changes unless both are written: not when the header fails, nor when the source
// is too large for the count, nor on a cancel however late.
TEST_F(HeaderRun, KeepsTheOldTargetAndHeaderOnAFailureOrACancel)
{
    writeFile(source, "MZ");
    const std::string large = directory.file("large.bin");
    writeFile(large, "");
    // Extends the empty file to 4294967296 bytes without writing them, one more than the
    // 4294967295 that 32 bits can count. The cast is needed because shifting a 32-bit int this far
    // is undefined.
    ASSERT_EQ(::truncate(large.c_str(), std::int64_t{1} << 32), 0);
    // Both "unsigned int" and "unsigned long" are held to 4294967295. C guarantees no more than 32
    // bits for the latter, even where it is 64 bits wide.
    const struct {
        std::string sourceName;
        std::string headerName;
        CArrayDeclaration::LengthType lengthType;
        bool cancelAtTheEnd;
        std::string message;
    } cases[] = {
        {source, directory.file("no/such.h"), CArrayDeclaration::LengthType::UnsignedLongLong,
         false,
         messages::targetNotCreated(directory.file("no/such.h"),
                                    std::make_error_code(std::errc::no_such_file_or_directory))},
        {source, "/dev/full", CArrayDeclaration::LengthType::UnsignedLongLong, false,
         messages::targetNotWritten("/dev/full",
                                    std::make_error_code(std::errc::no_space_on_device))},
        {large, header, CArrayDeclaration::LengthType::UnsignedInt, false,
         messages::sourceTooLarge(large, "asset_len", "unsigned int", 4294967295)},
        {large, header, CArrayDeclaration::LengthType::UnsignedLong, false,
         messages::sourceTooLarge(large, "asset_len", "unsigned long", 4294967295)},
        {source, header, CArrayDeclaration::LengthType::UnsignedLongLong, true,
         std::string(messages::cancelled())},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.message);
        // Both old files are written anew for each case, so a change made by one cannot hide or
        // cause a failure in the next.
        writeFile(target, "old");
        writeFile(header, "old header");
        ConversionRequest declared =
            request(run.headerName, {.name = "asset", .lengthType = run.lengthType});
        declared.sourceName = run.sourceName;
        CancelFlag cancel;
        const RunControl control{&cancel, [&](std::uint64_t done, std::uint64_t expected) {
                                     // For the two-byte source this is the report of 2 out of 2,
                                     // after which a cancel must still keep both new files from
                                     // taking their names.
                                     if (run.cancelAtTheEnd && done == expected) {
                                         cancel.request();
                                     }
                                 }};
        const RunOutcome outcome = runConversion(declared, control);
        EXPECT_EQ(outcome.result, run.cancelAtTheEnd ? Result::Cancelled : Result::Failed);
        EXPECT_EQ(outcome.message, run.message);
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(readFile(header), "old header");
        EXPECT_EQ(directory.names(),
                  (std::vector<std::string>{"asset.h", "large.bin", "source.bin", "target.txt"}));
    }
}

} // namespace
} // namespace octavel
