// How an existing target is replaced: its owner and mode, what stays after a death, the
// named fallback, and names such as /dev/fd/N that lead elsewhere.
#include "conversion/base/messages.h"
#include "conversion/os/target_file.h"
#include "conversion/run/conversion_run.h"
#include "support/child_process.h"
#include "support/cli_runner.h"
#include "support/reference_listing.h"
#include "support/slow_source.h"
#include "support/strace_runner.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <thread>

namespace octavel {
namespace {

namespace fs = std::filesystem;
using Result = RunOutcome::Result;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::writeFile;

constexpr std::string_view kListingOfMZ = "0x4D,0x5A\r\n";

int exitCodeOf(bool expected)
{
    return expected ? 0 : 1;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

TEST(TargetReplacement, KeepsOwnerGroupAndOnlyThePermissionBits)
{
    constexpr uid_t kRoot = 0;
    constexpr uid_t kNobody = testing::kNobody;
    const struct {
        const char* what;
        uid_t owner, group; // of the existing target
        mode_t mode;        // 0 where there is none
        mode_t umask;
        uid_t expectedOwner, expectedGroup;
        mode_t expectedMode;
        bool byNobody; // the run gives up root for nobody first
    } cases[] = {
        {"another user's setuid file, by root", kNobody, kNobody, 04755, 022, kNobody, kNobody,
         0755, false},
        {"setgid and sticky bits", kRoot, kRoot, 03775, 022, kRoot, kRoot, 0775, false},
        {"a mode the umask would narrow", kRoot, kRoot, 0664, 077, kRoot, kRoot, 0664, false},
        {"another user's group-writable file, by a member of the group", kRoot, kNobody, 0664, 022,
         kNobody, kNobody, 0664, true},
        {"a new target", 0, 0, 0, 027, kRoot, kRoot, 0640, false},
        {"a new target, by nobody", 0, 0, 0, 022, kNobody, kNobody, 0644, true},
    };
    if (!isRoot()) {
        GTEST_SKIP() << "needs root, to make files of other users";
    }
    if (const std::string whyNot =
            testing::whyNobodyCannotReach(fs::temp_directory_path().string(), X_OK);
        !whyNot.empty()) {
        GTEST_SKIP() << whyNot;
    }
    for (const auto& replacement : cases) {
        SCOPED_TRACE(replacement.what);
        const TemporaryDirectory directory;
        fs::permissions(directory.path(), fs::perms::all);
        const std::string source = directory.file("source.bin");
        const std::string target = directory.file("target.txt");
        writeFile(source, "MZ");
        ::chmod(source.c_str(), 0644);
        if (replacement.mode != 0) {
            writeFile(target, "old");
            ASSERT_EQ(::chown(target.c_str(), replacement.owner, replacement.group), 0);
            ASSERT_EQ(::chmod(target.c_str(), replacement.mode), 0);
        }
        const int status = testing::inChild([&] {
            ::umask(replacement.umask);
            if (replacement.byNobody && !testing::becomeNobody()) {
                return 2;
            }
            return exitCodeOf(runConversion(source, target, startupSettings()).result ==
                              Result::Done);
        });
        ASSERT_EQ(status, 0);
        struct stat replaced {};
        ASSERT_EQ(::stat(target.c_str(), &replaced), 0);
        EXPECT_EQ(readFile(target), kListingOfMZ);
        EXPECT_EQ(replaced.st_uid, replacement.expectedOwner);
        EXPECT_EQ(replaced.st_gid, replacement.expectedGroup);
        EXPECT_EQ(replaced.st_mode & 07777, replacement.expectedMode);
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
    }
}

// An access list that grants a named user more than the owning group: the group bits of the
// file's mode are the list's mask, not what the group may do.
TEST(TargetReplacement, KeepsTheAccessList)
{
    const TemporaryDirectory directory;
    const std::string target = directory.file("target.txt");
    writeFile(directory.file("source.bin"), "MZ");
    writeFile(target, "old");
    ::chmod(target.c_str(), 0640);
    // user::rw- user:1:rw- group::r-- mask::rw- other::---, as the system stores it.
    const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &tag, 2);
        std::memcpy(bytes.data() + 2, &permissions, 2);
        std::memcpy(bytes.data() + 4, &id, 4);
        return bytes;
    };
    const std::uint32_t version = 2;
    std::string list(reinterpret_cast<const char*>(&version), 4);
    list += entry(0x01, 6, UINT32_MAX) + entry(0x02, 6, 1) + entry(0x04, 4, UINT32_MAX) +
            entry(0x10, 6, UINT32_MAX) + entry(0x20, 0, UINT32_MAX);
    if (::setxattr(target.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
        GTEST_SKIP() << "the file system keeps no access lists: " << std::strerror(errno);
    }
    ASSERT_EQ(runConversion(directory.file("source.bin"), target, startupSettings()).result,
              Result::Done);
    EXPECT_EQ(readFile(target), kListingOfMZ);
    std::string kept(list.size() + 16, '\0');
    const ssize_t size =
        ::getxattr(target.c_str(), "system.posix_acl_access", kept.data(), kept.size());
    ASSERT_GT(size, 0) << "the access list was lost";
    kept.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(kept, list);
}

// Every step after the first works in the folder the target was found in: a link in the path
// that leads elsewhere by the end of the run sends the listing nowhere else.
TEST(TargetReplacement, StaysInTheFolderItFoundTheTargetIn)
{
    const TemporaryDirectory directory;
    fs::create_directory(directory.file("first"));
    fs::create_directory(directory.file("second"));
    writeFile(directory.file("first/out.txt"), "old");
    writeFile(directory.file("second/out.txt"), "precious");
    fs::create_directory_symlink("first", directory.file("link"));
    testing::SlowSource source(directory.file("source.fifo"));
    RunOutcome outcome;
    std::thread run([&] {
        outcome = runConversion(source.path(), directory.file("link/out.txt"), startupSettings());
    });
    ASSERT_TRUE(source.waitForReader());
    // The source is opened before the target is looked for.
    ASSERT_TRUE(testing::waitUntilWriting(::getpid(), directory));
    fs::create_directory_symlink("second", directory.file("link.new"));
    fs::rename(directory.file("link.new"), directory.file("link"));
    source.stop();
    run.join();
    EXPECT_EQ(outcome.result, Result::Done) << outcome.message;
    EXPECT_TRUE(readFile(directory.file("first/out.txt")).starts_with("0x78,0x78,"));
    EXPECT_EQ(readFile(directory.file("second/out.txt")), "precious");
    EXPECT_EQ(directory.names(),
              (std::vector<std::string>{"first", "link", "second", "source.fifo"}));
}

// Where a rename could only fail after the whole listing, the run is refused at once: a file
// of another user in a sticky folder, a file mounted over its name. A name as long as the
// system takes is replaced.
TEST(TargetReplacement, RefusesAtOnceWhatTheRenameWouldRefuse)
{
    if (!isRoot()) {
        GTEST_SKIP() << "needs root, to make files of other users and to mount";
    }
    const TemporaryDirectory directory;
    fs::permissions(directory.path(), fs::perms::all);
    if (const std::string whyNot = testing::whyNobodyCannotReach(directory.path(), X_OK);
        !whyNot.empty()) {
        GTEST_SKIP() << whyNot;
    }
    const std::string source = directory.file("source.bin");
    writeFile(source, "MZ");
    ::chmod(source.c_str(), 0644);

    const std::string sticky = directory.file("sticky");
    fs::create_directory(sticky);
    ::chmod(sticky.c_str(), 01777);
    const std::string othersFile = sticky + "/target.txt";
    writeFile(othersFile, "old");
    ::chmod(othersFile.c_str(), 0666);
    const int status = testing::inChild([&] {
        if (!testing::becomeNobody()) {
            return 2;
        }
        return exitCodeOf(
            runConversion(source, othersFile, startupSettings()).message ==
            messages::targetNotCreated(othersFile,
                                       std::make_error_code(std::errc::operation_not_permitted)));
    });
    EXPECT_EQ(status, 0) << "another user's file in a sticky folder was not refused";
    EXPECT_EQ(readFile(othersFile), "old");

    const std::string mounted = directory.file("mounted.txt");
    writeFile(mounted, "old");
    writeFile(directory.file("over.txt"), "over");
    if (::mount(directory.file("over.txt").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) ==
        0) {
        EXPECT_EQ(runConversion(source, mounted, startupSettings()).message,
                  messages::targetNotCreated(
                      mounted, std::make_error_code(std::errc::device_or_resource_busy)));
        EXPECT_EQ(::umount(mounted.c_str()), 0);
    }

    // The hidden name beside it would be longer than a path may be; it is made in the folder.
    std::string folder = directory.path().string();
    while (folder.size() < 4000) {
        folder.append("/").append(std::min<std::size_t>(200, 4000 - folder.size()), 'd');
        fs::create_directory(folder);
    }
    const std::string longest = folder + "/" + std::string(4094 - folder.size() - 1, 't');
    writeFile(longest, "old");
    EXPECT_EQ(runConversion(source, longest, startupSettings()).result, Result::Done);
    EXPECT_EQ(readFile(longest), kListingOfMZ);
}

// The listing is a new file: other hard links to the old one keep what it held.
TEST(TargetReplacement, LeavesOtherHardLinksWithTheOldContent)
{
    const TemporaryDirectory directory;
    writeFile(directory.file("source.bin"), "MZ");
    writeFile(directory.file("target.txt"), "old");
    fs::create_hard_link(directory.file("target.txt"), directory.file("other.txt"));
    ASSERT_EQ(
        runConversion(directory.file("source.bin"), directory.file("target.txt"), startupSettings())
            .result,
        Result::Done);
    EXPECT_EQ(readFile(directory.file("target.txt")), kListingOfMZ);
    EXPECT_EQ(readFile(directory.file("other.txt")), "old");
    EXPECT_EQ(fs::hard_link_count(directory.file("other.txt")), 1U);
}

// A process that dies in the middle of a run, however it dies, leaves the old target and
// nothing beside it: the new file has no name until it is complete.
TEST(TargetReplacement, LeavesNothingBehindAfterAnyDeath)
{
    for (const int signal :
         {SIGKILL, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(signal));
        const TemporaryDirectory directory;
        const std::string target = directory.file("target.txt");
        writeFile(target, "old");
        const testing::SlowSource source(directory.file("source.fifo"));
        const pid_t child = testing::startChild([&] {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::signal(signal, SIG_DFL); // the test ignores SIGPIPE
            runConversion(source.path(), target, startupSettings());
            return 0;
        });
        const bool writing = testing::waitUntilWriting(child, directory);
        ::kill(child, writing ? signal : SIGKILL);
        const int status = testing::waitForChild(child);
        ASSERT_TRUE(writing) << "the run never began to write";
        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.fifo", "target.txt"}));
    }
}

// Where the file system makes no files without a name, the listing is written under a hidden
// temporary name beside the target, removed on every failure the process lives through.
TEST(TargetReplacement, FallsBackToAHiddenTemporaryName)
{
    const struct {
        const char* what;
        rlim_t fileSizeLimit;
        bool cancel;
        Result expected;
        bool reportsProgress; // and so shows the names while it writes
    } cases[] = {
        {"a run that is done", RLIM_INFINITY, false, Result::Done, true},
        {"a run beyond the file size limit", 1 << 16, false, Result::Failed, false},
        {"a cancelled run", RLIM_INFINITY, true, Result::Cancelled, true},
    };
    const std::string sourceBytes(1 << 20, 'M');
    for (const auto& run : cases) {
        SCOPED_TRACE(run.what);
        const TemporaryDirectory directory;
        const std::string source = directory.file("source.bin");
        const std::string target = directory.file("target.txt");
        writeFile(source, sourceBytes);
        writeFile(target, "old");
        ::chmod(target.c_str(), 0640);
        std::vector<std::string> namesWhileWriting;
        const int status = testing::inChild([&] {
            const rlimit limit{run.fileSizeLimit, run.fileSizeLimit};
            std::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || !testing::refuseUnnamedFiles()) {
                return 2;
            }
            CancelFlag cancel;
            const RunControl control{&cancel, [&](std::uint64_t, std::uint64_t) {
                                         namesWhileWriting = directory.names();
                                         if (run.cancel) {
                                             cancel.request();
                                         }
                                     }};
            const RunOutcome outcome = runConversion(source, target, startupSettings(),
                                                     NameConvention::PlainFiles, control);
            const bool hiddenWhileWriting =
                namesWhileWriting.size() == 3 &&
                namesWhileWriting[0].starts_with(".target.txt.octavel-");
            return exitCodeOf(outcome.result == run.expected &&
                              (hiddenWhileWriting || !run.reportsProgress));
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
        EXPECT_EQ(fs::status(target).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(readFile(target),
                  run.expected == Result::Done
                      ? testing::referenceListing({sourceBytes.begin(), sourceBytes.end()},
                                                  startupSettings())
                      : "old");
    }
}

// Only an old target that holds data has something to lose in a power cut before its
// replacement is on the disk; syncing costs a small run most of its time.
TEST(TargetReplacement, SyncsOnlyWhenTheOldTargetHoldsData)
{
    if (!testing::straceWorks()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const struct {
        const char* what;
        const char* oldContent; // none for a new target
        std::size_t syncs;
    } cases[] = {
        {"a new target", nullptr, 0},
        {"an empty target", "", 0},
        {"a target with data", "old", 1},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.what);
        const TemporaryDirectory directory;
        const std::string source = directory.file("source.bin");
        const std::string target = directory.file("target.txt");
        const std::string trace = directory.file("trace");
        writeFile(source, "MZ");
        if (run.oldContent) {
            writeFile(target, run.oldContent);
        }
        ASSERT_EQ(testing::runUnderStrace({"-o", trace, "-e", "trace=fsync,fdatasync,sync,syncfs"},
                                          {source, target}),
                  0);
        const std::string calls = readFile(trace);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), std::ptrdiff_t(run.syncs)) << calls;
        EXPECT_EQ(readFile(target), kListingOfMZ);
    }
}

// A run that died between naming its new file and the rename, or one that wrote under a
// hidden name because the file system makes no files without one, leaves that name behind.
// The next run that replaces the target removes such files, but only those that no live run
// holds, and nothing else.
TEST(TargetReplacement, RemovesOnlyTheHiddenFilesThatNoLiveRunHolds)
{
    enum class Kind { File, HeldFile, Link, Folder, Fifo, Source };
    const struct {
        const char* name;
        Kind kind;
        bool removed;
    } cases[] = {
        {".target.txt.octavel-abcd1234", Kind::File, true},
        {".target.txt.octavel-0000zzzz", Kind::File, true},
        {".target.txt.octavel-held1234", Kind::HeldFile, false},
        {".target.txt.octavel-link1234", Kind::Link, false},
        {".target.txt.octavel-fold1234", Kind::Folder, false},
        {".target.txt.octavel-fifo1234", Kind::Fifo, false},   // never opened: it would block
        {".target.txt.octavel-source12", Kind::Source, false}, // the run's own source
        {".target.txt.octavel-ABCD1234", Kind::File, false},
        {".target.txt.octavel-abcd123", Kind::File, false},
        {".target.txt.octavel-abcd12345", Kind::File, false},
        {".other.txt.octavel-abcd1234", Kind::File, false},
        {"target.txt.octavel-abcd1234", Kind::File, false},
    };
    const TemporaryDirectory directory;
    const std::string target = directory.file("target.txt");
    std::string source;
    writeFile(target, "old");
    writeFile(directory.file("precious"), "precious");
    std::vector<int> held;
    std::vector<std::string> expected{"precious", "target.txt"};
    for (const auto& hidden : cases) {
        const std::string path = directory.file(hidden.name);
        switch (hidden.kind) {
        case Kind::File:
        case Kind::HeldFile:
            writeFile(path, "debris");
            break;
        case Kind::Source:
            writeFile(path, "MZ");
            source = path;
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Kind::Link:
            fs::create_symlink(directory.file("precious"), path);
            break;
        case Kind::Folder:
            fs::create_directory(path);
            break;
        }
        if (hidden.kind == Kind::HeldFile) {
            held.push_back(::open(path.c_str(), O_RDONLY));
            ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
        }
        if (!hidden.removed) {
            expected.emplace_back(hidden.name);
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(runConversion(source, target, startupSettings()).result, Result::Done);
    EXPECT_EQ(readFile(target), kListingOfMZ);
    EXPECT_EQ(readFile(directory.file("precious")), "precious");
    EXPECT_EQ(directory.names(), expected);
    for (const int fd : held) {
        ::close(fd);
    }
}

// A run that writes under a hidden name keeps it while another run replaces the same target,
// and ends as it would have alone.
TEST(TargetReplacement, KeepsTheHiddenFileOfALiveRun)
{
    const TemporaryDirectory directory;
    const std::string target = directory.file("target.txt");
    writeFile(directory.file("source.bin"), "MZ");
    writeFile(target, "old");
    testing::SlowSource slowSource(directory.file("source.fifo"));
    testing::CliProcess live({slowSource.path(), target}, directory, {.withoutUnnamedFiles = true});
    ASSERT_TRUE(slowSource.waitForReader());
    ASSERT_TRUE(testing::waitUntilWriting(live.pid(), directory));
    EXPECT_EQ(runConversion(directory.file("source.bin"), target, startupSettings()).result,
              Result::Done);
    const std::vector<std::string> names = directory.names();
    ASSERT_EQ(names.size(), 6U); // with the live run's two output files
    EXPECT_TRUE(names.front().starts_with(".target.txt.octavel-")) << names.front();
    slowSource.stop();
    const testing::CliResult result = live.wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(readFile(target).starts_with("0x78,0x78,"));
    EXPECT_EQ(directory.names(),
              (std::vector<std::string>{"source.bin", "source.fifo", "target.txt"}));
}

// The same for a run stopped between giving its new file a hidden name and the rename: the
// other run leaves the name alone, and the stopped one ends with its own listing.
TEST(TargetReplacement, KeepsTheHiddenNameOfARunAboutToRename)
{
    if (!testing::straceWorks()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const TemporaryDirectory directory;
    const std::string target = directory.file("target.txt");
    writeFile(directory.file("first.bin"), "MZ");
    writeFile(directory.file("second.bin"), "ELF");
    writeFile(target, "old");
    testing::TracedCli stopped({"-o", "/dev/null", "-e", "inject=linkat:signal=STOP"},
                               {directory.file("first.bin"), target});
    const pid_t cli = stopped.tracedPid();
    ASSERT_GT(cli, 0);
    const auto hiddenName = [&directory] {
        const std::vector<std::string> names = directory.names();
        return names.front().starts_with(".target.txt.octavel-") ? names.front() : "";
    };
    std::string hidden;
    const auto deadline = std::chrono::steady_clock::now() + testing::kChildDeadline;
    while ((hidden = hiddenName()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(hidden, "") << "the run never named its file";
    ASSERT_TRUE(testing::waitUntilStopped(cli));
    EXPECT_EQ(runConversion(directory.file("second.bin"), target, startupSettings()).result,
              Result::Done);
    EXPECT_EQ(hiddenName(), hidden);
    EXPECT_EQ(stopped.resumeAndWait(), 0);
    EXPECT_EQ(readFile(target), kListingOfMZ);
    EXPECT_EQ(directory.names(),
              (std::vector<std::string>{"first.bin", "second.bin", "target.txt"}));
}

// Runs that replace one target at the same time each succeed: another's rename between the
// first look at the name and the next is no failure, and the last rename wins whole.
TEST(TargetReplacement, RunsThatReplaceOneTargetAtOnceAllSucceed)
{
    constexpr int kRounds = 8;
    constexpr int kRunsAtOnce = 16;
    const TemporaryDirectory directory;
    const std::string source = directory.file("source.bin");
    const std::string target = directory.file("target.txt");
    writeFile(source, "MZ");
    writeFile(target, "old");
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<TemporaryDirectory>> outputs;
        std::vector<std::unique_ptr<testing::CliProcess>> runs;
        for (int i = 0; i < kRunsAtOnce; ++i) {
            outputs.push_back(std::make_unique<TemporaryDirectory>());
            runs.push_back(std::make_unique<testing::CliProcess>(
                std::vector<std::string>{source, target}, *outputs.back()));
        }
        for (const auto& run : runs) {
            const testing::CliResult result = run->wait();
            EXPECT_EQ(result.exitCode, 0) << result.err;
        }
        EXPECT_EQ(readFile(target), kListingOfMZ);
    }
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
}

// What a descriptor that a run writes into received, read without waiting.
std::string receivedOn(int fd)
{
    std::string received(256, '\0');
    const ssize_t count = ::pread(fd, received.data(), received.size(), 0);
    if (count >= 0) {
        received.resize(static_cast<std::size_t>(count));
        return received;
    }
    const ssize_t streamed = ::read(fd, received.data(), received.size());
    received.resize(static_cast<std::size_t>(std::max<ssize_t>(streamed, 0)));
    return received;
}

// On a command line, a name of one of the process's own descriptors (/dev/fd/N,
// /proc/self/fd/N) is written through that descriptor, in place, as it was opened: a pipe, a
// socket, a file opened for appending or one without a name. Another process's descriptor, or
// any such name in the window, is a name like any other: a file without a name, or a socket,
// is a failure then. No file is ever named after the text of such a link.
TEST(TargetReplacement, WritesThroughItsOwnDescriptorNames)
{
    const TemporaryDirectory directory;
    const std::string source = directory.file("source.bin");
    writeFile(source, "MZ");
    writeFile(directory.file("appended.txt"), "old\n");
    writeFile(directory.file("gone"), "old");

    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sockets), 0);
    const int appended = ::open(directory.file("appended.txt").c_str(), O_RDWR | O_APPEND);
    const int deleted = ::open(directory.file("gone").c_str(), O_RDWR);
    ASSERT_EQ(::unlink(directory.file("gone").c_str()), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = directory.file("socket");
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const auto fdName = [](const std::string& folder, int fd) {
        return folder + std::to_string(fd);
    };
    const std::string parentFolder = "/proc/" + std::to_string(::getpid()) + "/fd/";
    const std::string listing(kListingOfMZ);
    // The descriptor the run opens its source under: its own, not one to write.
    const int nextFree = ::dup(STDIN_FILENO);
    ::close(nextFree);
    constexpr NameConvention kCommandLine = NameConvention::CommandLine;
    constexpr NameConvention kWindow = NameConvention::PlainFiles;
    const std::string appendedFile = directory.file("appended.txt");
    const struct {
        NameConvention names;
        std::string targetName; // as the run, in a child of this process, is given it
        std::string message;
        int receivedOn; // where to read what the run wrote; -1 for the appended file's name
        std::string received;
    } cases[] = {
        {kCommandLine, fdName("/proc/self/fd/", pipeEnds[1]), std::string(messages::done()),
         pipeEnds[0], listing},
        {kCommandLine, fdName("/dev/fd/", sockets[0]), std::string(messages::done()), sockets[1],
         listing},
        {kCommandLine, fdName("/dev/fd/", appended), std::string(messages::done()), -1,
         "old\n" + listing},
        {kCommandLine, fdName("/dev/fd/", deleted), std::string(messages::done()), deleted,
         listing},
        {kCommandLine, "/dev/fd/999",
         messages::targetNotWritten("/dev/fd/999",
                                    std::make_error_code(std::errc::bad_file_descriptor)),
         pipeEnds[0], ""},
        {kCommandLine, fdName(parentFolder, deleted),
         messages::targetNotCreated(fdName(parentFolder, deleted), TargetError::WithoutName),
         pipeEnds[0], ""},
        {kCommandLine, socketPath, messages::targetNotCreated(socketPath, TargetError::Socket),
         pipeEnds[0], ""},
        {kCommandLine, fdName("/dev/fd/", nextFree),
         messages::targetNotWritten(fdName("/dev/fd/", nextFree),
                                    std::make_error_code(std::errc::bad_file_descriptor)),
         pipeEnds[0], ""},
        // The window's names are names: a pipe is written as any pipe, a file is replaced.
        {kWindow, fdName("/proc/self/fd/", pipeEnds[1]), std::string(messages::done()), pipeEnds[0],
         listing},
        {kWindow, fdName("/dev/fd/", sockets[0]),
         messages::targetNotCreated(fdName("/dev/fd/", sockets[0]), TargetError::Socket),
         sockets[1], ""},
        {kWindow, fdName("/dev/fd/", deleted),
         messages::targetNotCreated(fdName("/dev/fd/", deleted), TargetError::WithoutName),
         pipeEnds[0], ""},
        {kWindow, fdName("/dev/fd/", appended), std::string(messages::done()), -1, listing},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.targetName + (run.names == kWindow ? ", in the window" : ""));
        // In a child, which has the same descriptors, so that a run that waits for ever fails.
        const int status = testing::inChild([&] {
            const RunOutcome outcome =
                runConversion(source, run.targetName, startupSettings(), run.names);
            return exitCodeOf(outcome.message == run.message);
        });
        EXPECT_EQ(status, 0) << "not " << run.message;
        EXPECT_EQ(run.receivedOn >= 0 ? receivedOn(run.receivedOn) : readFile(appendedFile),
                  run.received);
    }
    EXPECT_EQ(messages::targetNotCreated("/dev/fd/5", TargetError::WithoutName),
              "Target file \"/dev/fd/5\" cannot be created: File has no name");
    EXPECT_EQ(directory.names(),
              (std::vector<std::string>{"appended.txt", "socket", "source.bin"}));
    for (const int fd :
         {pipeEnds[0], pipeEnds[1], sockets[0], sockets[1], appended, deleted, listening}) {
        ::close(fd);
    }
}

// The same through octavel-cli, so that `octavel-cli src /dev/stdout >> log` appends to log
// as `octavel-cli src - >> log` does.
TEST(TargetReplacement, WritesThroughItsOwnDescriptorNamesInTheCommandLine)
{
    const TemporaryDirectory directory;
    const std::string source = directory.file("source.bin");
    writeFile(source, "MZ");
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sockets), 0);
    const std::string log = directory.file("log");
    const std::string linkToStandardOutput = directory.file("out");
    fs::create_symlink("/dev/stdout", linkToStandardOutput);
    // A link whose text climbs from the folder to the root and down to /proc/self/fd/1.
    std::string climb;
    for (const auto& part : directory.path().relative_path()) {
        static_cast<void>(part);
        climb += "../";
    }
    const std::string relativeLink = directory.file("rel");
    fs::create_symlink(climb + "proc/self/fd/1", relativeLink);
    const std::string listing(kListingOfMZ);
    const std::string badDescriptor = " cannot be written: Bad file descriptor\n";

    const struct {
        const char* what;
        std::string targetName;
        int output; // standard output: a pipe, a socket, or with -1 the log opened for appending
        int receivedOn;
        int exitCode;
        std::string received;
        std::string err;
    } cases[] = {
        {"a pipe", "/dev/stdout", pipeEnds[1], pipeEnds[0], 0, listing, ""},
        {"a socket", "/proc/self/fd/1", sockets[0], sockets[1], 0, listing, ""},
        {"a log opened by >>", "/dev/stdout", -1, -1, 0, "old\n" + listing, ""},
        {"a log opened by >>, through a link", linkToStandardOutput, -1, -1, 0, "old\n" + listing,
         ""},
        {"a log opened by >>, as /dev/fd/1", "/dev/fd/1", -1, -1, 0, "old\n" + listing, ""},
        {"a log opened by >>, as /dev/fd//1", "/dev/fd//1", -1, -1, 0, "old\n" + listing, ""},
        {"a log opened by >>, as /proc/self/../self/fd/1", "/proc/self/../self/fd/1", -1, -1, 0,
         "old\n" + listing, ""},
        {"a log opened by >>, through a relative link", relativeLink, -1, -1, 0, "old\n" + listing,
         ""},
        {"a pipe's read end", "/dev/stdout", pipeEnds[0], -1, 1, "old\n",
         "octavel-cli: Target file \"/dev/stdout\"" + badDescriptor},
        {"a pipe's read end, as -", "-", pipeEnds[0], -1, 1, "old\n",
         "octavel-cli: Target file \"-\"" + badDescriptor},
        {"a descriptor that is not open", "/dev/fd/999", -1, -1, 1, "old\n",
         "octavel-cli: Target file \"/dev/fd/999\"" + badDescriptor},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.what);
        writeFile(log, "old\n");
        const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
        const testing::CliResult result =
            testing::runCli({source, run.targetName}, directory,
                            testing::CliSetup{.output = run.output >= 0 ? run.output : appending});
        ::close(appending);
        EXPECT_EQ(result.exitCode, run.exitCode);
        EXPECT_EQ(run.receivedOn >= 0 ? receivedOn(run.receivedOn) : readFile(log), run.received);
        EXPECT_EQ(result.err, run.err);
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"log", "out", "rel", "source.bin"}));
    }
    for (const int fd : {pipeEnds[0], pipeEnds[1], sockets[0], sockets[1]}) {
        ::close(fd);
    }
}

} // namespace
} // namespace octavel
