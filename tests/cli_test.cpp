/*
 * Checks octavel-cli from outside, by its exit code, its two output streams and its target file.
 * Each test runs the program in a temporary directory of its own, on a source of 40 bytes, and
 * compares listings with those referenceListing computes from the same bytes. Refusals and
 * failures exit with 1 and a single message, wrong usage with 2 and a hint at the help.
 */
#include "cli_runner.h"
#include "program_info.h"
#include "reference_listing.h"

#include <gtest/gtest.h>

namespace octavel {
namespace {

using testing::countingBytes;
using testing::readFile;
using testing::referenceListing;
using testing::runCli;
using testing::writeFile;

// The paths are made from the directory while the fixture is constructed, so the directory has to
// be declared first.
class Cli : public ::testing::Test {
protected:
    // The target is left out on purpose: tests that need an old one write it themselves, and the
    // usage test expects none.
    void SetUp() override { writeFile(source, countingBytes(40)); }

    testing::TemporaryDirectory directory;
    std::string source = directory.file("source.bin");
    std::string target = directory.file("target.txt");
};

TEST_F(Cli, WritesTheListingSilently)
{
    const testing::CliResult result = runCli({source, target}, directory);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(target), referenceListing(countingBytes(40), startupSettings()));
}

TEST_F(Cli, TakesTheFourSettingsInBothSpellings)
{
    // Empty texts and a value with a leading dash are the hard cases: each must be taken as the
    // option's value, both as an argument of its own and after the equals sign.
    const ListingSettings settings{32, "", "-x", ""};
    const std::vector<std::vector<std::string>> spellings = {
        {"--bytes-per-line", "32", "--line-prefix", "", "--value-prefix", "-x", "--line-suffix",
         ""},
        {"--bytes-per-line=32", "--line-prefix=", "--value-prefix=-x", "--line-suffix="},
    };
    for (std::vector<std::string> arguments : spellings) {
        // With "-" as target the listing arrives in the result's output, and no file has to be
        // read.
        arguments.insert(arguments.end(), {source, "-"});
        const testing::CliResult result = runCli(arguments, directory);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, referenceListing(countingBytes(40), settings));
    }
    // The "--" ends the options, and what follows is read as operands. Width and value prefix are
    // not given, so the defaults 16 and "0x" are expected.
    const testing::CliResult prefixed =
        runCli({"--line-prefix", "\tdb ", "--line-suffix", ";", "--", source, "-"}, directory);
    EXPECT_EQ(prefixed.out,
              referenceListing(countingBytes(40), ListingSettings{16, "\tdb ", "0x", ";"}));
}

TEST_F(Cli, ReadsStandardInputAndWritesStandardOutput)
{
    // The source is handed over as standard input here, not as an operand.
    const testing::CliResult result = runCli({"-", "-"}, directory, source);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, referenceListing(countingBytes(40), startupSettings()));
}

TEST_F(Cli, ReportsRefusalsAndFailuresOnStandardError)
{
    writeFile(target, "old");
    // The message stands without the program's name and the newline, which the loop adds. What
    // follows the last colon is the system's own error text, in English here.
    const struct {
        std::vector<std::string> arguments;
        // Normally empty input; in one case the target itself, so that reading "-" and writing the
        // target would meet in one file.
        std::string input;
        std::string message;
    } cases[] = {
        {{"", target}, "/dev/null", "Keine Quell Datei angegeben"},
        {{source, ""}, "/dev/null", "Keine Ziel Datei angegeben"},
        {{source, source}, "/dev/null", "Quell und Ziel Datei identisch"},
        {{"-", target}, target, "Quell und Ziel Datei identisch"},
        {{directory.file("missing"), target},
         "/dev/null",
         "Quell Datei \"" + directory.file("missing") +
             "\" kann nicht geöffnet werden: No such file or directory"},
        {{source, "/dev/full"},
         "/dev/null",
         "Ziel Datei \"/dev/full\" kann nicht geschrieben werden: No space left on device"},
    };
    for (const auto& failure : cases) {
        const testing::CliResult result = runCli(failure.arguments, directory, failure.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "octavel-cli: " + failure.message + "\n");
    }
    // Holds after all the cases together, including those that named this file as target.
    EXPECT_EQ(readFile(target), "old");
}

TEST_F(Cli, RejectsWrongUsageWithAHint)
{
    // Both operands are required, so a source alone is refused. A width can be refused for its
    // value, as 12 is, or for its spelling, as 016 is, although 16 is the default.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {source},
        {source, target, "third"},
        {"--colour", source, target},
        {"--bytes-per-line", "12", source, target},
        {"--bytes-per-line=016", source, target},
        {source, target, "--line-prefix"},
    };
    for (const std::vector<std::string>& arguments : usages) {
        const testing::CliResult result = runCli(arguments, directory);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("octavel-cli: ")) << result.err;
        EXPECT_TRUE(result.err.ends_with("Try 'octavel-cli --help' for more information.\n"))
            << result.err;
    }
    // Wrong usage must be noticed before any output is created.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(Cli, AnswersHelpAndVersion)
{
    const testing::CliResult help = runCli({"--help"}, directory);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: octavel-cli [OPTION]... SOURCE TARGET\n"));
    for (const char* option :
         {"--bytes-per-line", "--line-prefix", "--value-prefix", "--line-suffix", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const testing::CliResult version = runCli({"--version"}, directory);
    EXPECT_EQ(version.exitCode, 0);
    // Adjacent literals are joined, so the macro has to be a string literal.
    EXPECT_EQ(version.out, "octavel-cli " OCTAVEL_VERSION "\n");
}

} // namespace
} // namespace octavel
