// A source that changes while it is read fails the run and keeps the old target, in the core
// and in octavel-cli; files whose size means nothing are listed in full.
#include "conversion/base/messages.h"
#include "conversion/run/conversion_run.h"
#include "support/cli_runner.h"
#include "support/old_target_fixture.h"
#include "support/reference_listing.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace octavel {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

using SourceChange = testing::OldTargetTest;

TEST_F(SourceChange, FailsTheRunAndKeepsTheTarget)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"truncated", [](const std::string& path) { fs::resize_file(path, 1000); }},
        {"grown",
         [](const std::string& path) { std::ofstream(path, std::ios::app) << "more bytes"; }},
        // The size stays and the time of the last write is put back: the change time tells.
        {"rewritten in place, its time put back",
         [](const std::string& path) {
             struct stat before {};
             ::stat(path.c_str(), &before);
             const int fd = ::open(path.c_str(), O_WRONLY);
             ::pwrite(fd, "changed", 7, 0);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::futimens(fd, times);
             ::close(fd);
         }},
    };
    for (const auto& changing : cases) {
        SCOPED_TRACE(changing.what);
        writeFile(source, testing::countingBytes(1 << 20));
        writeFile(target, "old");
        bool changed = false;
        const RunControl control{nullptr, [&](std::uint64_t, std::uint64_t) {
                                     if (!std::exchange(changed, true)) {
                                         changing.change(source);
                                     }
                                 }};
        const RunOutcome outcome =
            runConversion(source, target, startupSettings(), NameConvention::PlainFiles, control);
        EXPECT_EQ(outcome.result, RunOutcome::Result::Failed);
        EXPECT_EQ(outcome.message, messages::sourceChanged(source));
        expectTheOldTargetAlone();
    }
    EXPECT_EQ(messages::sourceChanged("a.bin"), "Source file \"a.bin\" changed while it was read");
}

// Their size says 0 or 4096, whatever they hold, and stays so.
TEST_F(SourceChange, ListsFilesOfProcAndSysInFull)
{
    for (const char* path : {"/proc/version", "/proc/filesystems", "/proc/self/cmdline",
                             "/sys/devices/system/cpu/possible"}) {
        if (!fs::exists(path)) {
            continue;
        }
        SCOPED_TRACE(path);
        const std::string content = readFile(path);
        ASSERT_FALSE(content.empty());
        ASSERT_EQ(runConversion(path, target, startupSettings()).result, RunOutcome::Result::Done);
        EXPECT_EQ(readFile(target),
                  testing::referenceListing({content.begin(), content.end()}, startupSettings()));
    }
}

// A large source, held in no disk space, cut short while octavel-cli lists it.
TEST_F(SourceChange, FailsTheCommandLineRun)
{
    writeFile(source, "");
    fs::resize_file(source, std::uint64_t{1} << 30);
    writeFile(target, "old");
    testing::CliProcess cli({source, target}, directory);
    ASSERT_TRUE(testing::waitUntilWriting(cli.pid(), directory));
    fs::resize_file(source, 1000);
    const testing::CliResult result = cli.wait();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "octavel-cli: Source file \"" + source + "\" changed while it was read\n");
    expectTheOldTargetAlone();
}

} // namespace
} // namespace octavel
