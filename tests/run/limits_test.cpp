// Runs under limits: of memory and of the file size (for the core, in conversion_run_test),
// which fail with a message and leave the old target and nothing beside it, and of threads,
// which the listing does without; in the core and in octavel-cli.
#include "conversion/base/messages.h"
#include "conversion/run/conversion_run.h"
#include "conversion/run/reverse_run.h"
#include "support/child_process.h"
#include "support/cli_runner.h"
#include "support/old_target_fixture.h"
#include "support/reference_listing.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>

namespace octavel {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

// AddressSanitizer reserves far more address space than any such limit allows, and its leak
// check starts a thread at the end of the program.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// The address space this process uses now, in bytes.
rlim_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

class Limits : public testing::OldTargetTest {
protected:
    void SetUp() override
    {
        fs::permissions(directory.path(), fs::perms::all);
        writeFile(source, testing::countingBytes(1 << 20));
        writeFile(target, "old");
        ::chmod(source.c_str(), 0644);
        ::chmod(target.c_str(), 0666);
    }
};

TEST_F(Limits, FailTheRunInTheCore)
{
    const struct {
        const char* what;
        int resource;
        bool addedToUse; // the limit is what the process uses already and this much more
        rlim_t limit;
        std::string message;
    } cases[] = {
        {"memory", RLIMIT_AS, true, 512 << 10, std::string(messages::outOfMemory())},
    };
    for (const auto& limited : cases) {
        SCOPED_TRACE(limited.what);
        if (limited.resource == RLIMIT_AS && kUnderAddressSanitizer) {
            continue;
        }
        const int status = testing::inChild([&] {
            if (limited.resource == RLIMIT_NPROC && ::geteuid() == 0 && !testing::becomeNobody()) {
                return 2;
            }
            const rlim_t value = limited.limit + (limited.addedToUse ? addressSpaceInUse() : 0);
            const rlimit limit{value, value};
            if (::setrlimit(static_cast<__rlimit_resource_t>(limited.resource), &limit) != 0) {
                return 3;
            }
            const RunOutcome outcome = runConversion(source, target, startupSettings());
            return outcome.result == RunOutcome::Result::Failed &&
                           outcome.message == limited.message
                       ? 0
                       : 1;
        });
        EXPECT_EQ(status, 0) << "the run did not fail with the message";
        expectTheOldTargetAlone();
    }
}

TEST_F(Limits, FailTheRunOfTheCommandLine)
{
    const struct {
        const char* what;
        int resource;
        rlim_t limit;
        std::string message;
    } cases[] = {
        {"file size", RLIMIT_FSIZE, 1 << 16,
         "Target file \"" + target + "\" cannot be written: File too large"},
    };
    for (const auto& limited : cases) {
        SCOPED_TRACE(limited.what);
        if (limited.resource == RLIMIT_NPROC && kUnderAddressSanitizer) {
            continue;
        }
        const testing::CliResult result =
            runCli({source, target}, directory,
                   testing::CliSetup{.limits = {{limited.resource, limited.limit}},
                                     .asNobody = limited.resource == RLIMIT_NPROC});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "octavel-cli: " + limited.message + "\n");
        expectTheOldTargetAlone();
    }
}

// Where no thread can be started, the listing is written and read back without one, in the core
// and in octavel-cli. As root, which the limit does not bind, the run gives up root first.
TEST_F(Limits, ListWithoutAThreadToSpare)
{
    if (kUnderAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer's leak check starts a thread at the end of the program";
    }
    if (::geteuid() == 0) {
        std::string whyNot = testing::whyNobodyCannotReach(target, W_OK);
        if (whyNot.empty()) {
            whyNot = testing::whyNobodyCannotRunTheCli();
        }
        if (!whyNot.empty()) {
            GTEST_SKIP() << whyNot;
        }
    }
    const std::string listing =
        testing::referenceListing(testing::countingBytes(1 << 20), startupSettings());
    const std::string again = directory.file("again.bin");
    writeFile(again, "old");
    ::chmod(again.c_str(), 0666);
    const int status = testing::inChild([&] {
        if (::geteuid() == 0 && !testing::becomeNobody()) {
            return 2;
        }
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) {
            return 3;
        }
        const bool listed =
            runConversion(source, target, startupSettings()).result == RunOutcome::Result::Done;
        return listed && runReverse({target, again, ListingFormat()}).result ==
                             RunOutcome::Result::Done
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0) << "the core did not list or read back without a thread";
    EXPECT_EQ(readFile(target), listing);
    EXPECT_EQ(readFile(again), readFile(source));

    writeFile(target, "old");
    writeFile(again, "old");
    const testing::CliSetup noThreads{.limits = {{RLIMIT_NPROC, 0}}, .asNobody = true};
    const testing::CliResult result = runCli({source, target}, directory, noThreads);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(target), listing);
    const testing::CliResult back = runCli({"--reverse", target, again}, directory, noThreads);
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(readFile(again), readFile(source));
    EXPECT_EQ(directory.names(),
              (std::vector<std::string>{"again.bin", "source.bin", "target.txt"}));
}

// From too little memory to load the program to enough for the whole run, step by step: the
// run is done, or fails with the message, and never ends the program.
TEST_F(Limits, LetTheCommandLineFailWithAMessageAtAnyMemoryLimit)
{
    if (kUnderAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits allow";
    }
    const std::string listing =
        testing::referenceListing(testing::countingBytes(1 << 20), startupSettings());
    const std::set<std::string> failures = {
        "octavel-cli: " + std::string(messages::outOfMemory()) + "\n",
    };
    std::set<int> exitCodes;
    for (rlim_t mebibytes = 2; mebibytes <= 48; ++mebibytes) {
        SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
        const testing::CliResult result =
            runCli({source, target}, directory,
                   testing::CliSetup{.limits = {{RLIMIT_AS, mebibytes << 20}}});
        exitCodes.insert(result.exitCode);
        if (result.exitCode == 0) {
            EXPECT_EQ(readFile(target), listing);
            writeFile(target, "old");
        } else if (result.exitCode == 1) {
            EXPECT_TRUE(failures.contains(result.err)) << result.err;
            expectTheOldTargetAlone();
        } else {
            // The system could not even start the program: the loader failed to map a library
            // (127) or fell over mapping it (139). Nothing of the program ran.
            EXPECT_TRUE(result.exitCode == 127 || result.exitCode == 128 + SIGSEGV)
                << result.exitCode << ": " << result.err;
            expectTheOldTargetAlone();
        }
    }
    EXPECT_TRUE(exitCodes.contains(0) && exitCodes.contains(1)) << "the limits did not cover both";
}

} // namespace
} // namespace octavel
