/*
 * Runs the octavel-cli program on small files and checks what a caller sees of it: the exit code,
 * standard output, standard error and the files left behind. The fixture gives each test a
 * temporary directory with a source of 40 bytes, and runCli starts the program there and returns
 * its result. Expected listings are computed by referenceListing from the same 40 bytes, so no
 * listing is stored beside the tests. A successful run exits with 0, a refused or failed one with
 * 1, and wrong usage with 2.
 */
#include "program_info.h"
#include "support/cli_runner.h"
#include "support/reference_listing.h"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace octavel {
namespace {

using testing::countingBytes;
using testing::readFile;
using testing::referenceListing;
using testing::runCli;
using testing::writeFile;

// GoogleTest builds a new fixture for each test, so no test sees another's files. The directory
// must stay declared before the two paths, since members are initialised in that order and both
// paths are made from it.
class Cli : public ::testing::Test {
protected:
    // Only the source is written; the target must not exist yet, which the wrong usage test relies
    // on. Forty bytes end in a short line: 16, 16 and 8 at the default width, 32 and 8 at a width
    // of 32.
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
    // In order: bytes per line, line prefix, value prefix, line suffix. The empty texts must count
    // as given values, not as missing ones, and "-x" must be taken as a value although it starts
    // like an option.
    const ListingSettings settings{32, "", "-x", ""};
    const std::vector<std::vector<std::string>> spellings = {
        {"--bytes-per-line", "32", "--line-prefix", "", "--value-prefix", "-x", "--line-suffix",
         ""},
        {"--bytes-per-line=32", "--line-prefix=", "--value-prefix=-x", "--line-suffix="},
    };
    // Taken by value, because the operands are appended to each copy.
    for (std::vector<std::string> arguments : spellings) {
        arguments.insert(arguments.end(), {source, "-"});
        const testing::CliResult result = runCli(arguments, directory);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, referenceListing(countingBytes(40), settings));
    }
    // After "--" only operands follow. The two settings left out keep their defaults, 16 bytes per
    // line and "0x", as the expected settings show.
    const testing::CliResult prefixed =
        runCli({"--line-prefix", "\tdb ", "--line-suffix", ";", "--", source, "-"}, directory);
    EXPECT_EQ(prefixed.out,
              referenceListing(countingBytes(40), ListingSettings{16, "\tdb ", "0x", ";"}));
}

TEST_F(Cli, ReadsStandardInputAndWritesStandardOutput)
{
    // The third argument names the file the program gets as standard input, which the first "-"
    // then reads.
    const testing::CliResult result = runCli({"-", "-"}, directory, source);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, referenceListing(countingBytes(40), startupSettings()));
}

// As xxd writes: the listing, the bytes read back or the declaration on standard output.
TEST_F(Cli, WritesStandardOutputWithoutTarget)
{
    const std::string listing = referenceListing(countingBytes(40), startupSettings());
    const testing::CliResult listed = runCli({source}, directory);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, listing);
    // The listing becomes the source of the next run, so reading it back must return the 40 bytes
    // it was made from.
    writeFile(target, listing);
    const testing::CliResult read = runCli({"--reverse", target}, directory);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, readFile(source));
    // Without a name in the option the array is named after the source: the file name without its
    // folder, the dot turned into an underscore.
    const testing::CliResult declared = runCli({"--c-array", source}, directory);
    EXPECT_EQ(declared.exitCode, 0) << declared.err;
    EXPECT_NE(declared.out.find("unsigned char source_bin[] = {"), std::string::npos)
        << declared.out;
    // Reading back into an array needs a name from the target or the option. With neither, the run
    // counts as wrong usage and exits with 2, not 1.
    const testing::CliResult unnamed = runCli({"--reverse", "--c-array", target}, directory);
    EXPECT_EQ(unnamed.exitCode, 2);
    EXPECT_TRUE(unnamed.err.starts_with("octavel-cli: '--c-array' needs a name when TARGET is "
                                        "standard output: --c-array=NAME\n"))
        << unnamed.err;
}

TEST_F(Cli, ReportsRefusalsAndFailuresOnStandardError)
{
    // Known content, so that the check after the loop can tell whether a refused run touched the
    // target.
    writeFile(target, "old");
    // One FIFO under two names would wait on itself for ever; a socket has no reader to wait for.
    const std::string fifo = directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link makes two different paths lead to one file, so comparing the texts of the paths
    // would not be enough to refuse them.
    std::filesystem::create_symlink(fifo, directory.file("alias"));
    const std::string socketPath = directory.file("socket");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the field holds is copied at most, so the zero from the initialisation
    // still ends the path.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    // Binding is what creates the socket's file; nothing has to listen on it for the refusal.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::vector<std::string> arguments;
        // The file opened as standard input. One case puts the target itself here, so "-" and the
        // target are the same file under different names.
        std::string input;
        std::string message;
    } cases[] = {
        {{"", target}, "/dev/null", "No source file given"},
        {{source, ""}, "/dev/null", "No target file given"},
        {{source, source}, "/dev/null", "Source and target file are the same"},
        {{"-", target}, target, "Source and target file are the same"},
        {{directory.file("missing"), target},
         "/dev/null",
         "Source file \"" + directory.file("missing") +
             "\" cannot be opened: No such file or directory"},
        {{source, "/dev/full"},
         "/dev/null",
         "Target file \"/dev/full\" cannot be written: No space left on device"},
        {{directory.file("alias"), fifo}, "/dev/null", "Source and target file are the same"},
        {{fifo, directory.file("alias")}, "/dev/null", "Source and target file are the same"},
        {{source, socketPath},
         "/dev/null",
         "Target file \"" + socketPath + "\" cannot be created: File is a socket"},
    };
    // Standard error is compared whole, so a second message or a missing newline fails as well.
    // Writes to /dev/full fail with "No space left on device", which gives a write error without
    // filling a disk.
    for (const auto& failure : cases) {
        const testing::CliResult result = runCli(failure.arguments, directory, failure.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "octavel-cli: " + failure.message + "\n");
    }
    EXPECT_EQ(readFile(target), "old");
    ::close(listening);
}

// A name could hold what a terminal acts on: it is escaped, in messages and usage errors alike.
TEST_F(Cli, EscapesControlCharactersInMessages)
{
    // Bytes are shown as C escapes, in octal where no short form exists: 0x9B is 155, which is 233
    // in octal. The control character encoded as C2 9B is escaped although it is valid UTF-8,
    // stray bytes because they are not, and printable text such as "Größe €" stays. A backslash is
    // doubled, so a name holding backslash and n differs from one holding a newline. The literal
    // is split before "2J" because the hex escape would otherwise take in the 2.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"red\033[31m", R"(red\033[31m)"},
        {"two\nlines\r\ttab", R"(two\nlines\r\ttab)"},
        {"csi\xC2\x9B"
         "2J del\x7F",
         R"(csi\302\2332J del\177)"},
        {"lone \x9B, cut \xC3", R"(lone \233, cut \303)"},
        {R"(back\slash)", R"(back\\slash)"},
        {"Größe €", "Größe €"},
    };
    for (const auto& escaped : cases) {
        // The file is never created, so opening it fails and the message has to quote the name.
        const std::string name = directory.file(escaped.name);
        const std::string shown = directory.file(escaped.shown);
        const testing::CliResult missing = runCli({name, target}, directory);
        EXPECT_EQ(missing.err, "octavel-cli: Source file \"" + shown +
                                   "\" cannot be opened: No such file or directory\n");
        // The same text as an unknown option goes through the usage errors. Only the start is
        // compared, since more text may follow.
        const testing::CliResult unknown = runCli({"--" + escaped.name, source, target}, directory);
        EXPECT_TRUE(
            unknown.err.starts_with("octavel-cli: unknown option '--" + escaped.shown + "'"))
            << unknown.err;
    }
}

TEST_F(Cli, RejectsWrongUsageWithAHint)
{
    // Too few operands, one too many, an unknown option, widths of 0 and 4097, and an option at
    // the end without its value.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"--reverse"},
        {source, target, "third"},
        {"--colour", source, target},
        {"--bytes-per-line", "0", source, target},
        {"--bytes-per-line=4097", source, target},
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
    // One check after the loop covers all the runs, as nothing in between removes the target.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(Cli, AnswersHelpAndVersion)
{
    const testing::CliResult help = runCli({"--help"}, directory);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: octavel-cli [OPTION]... SOURCE [TARGET]\n"));
    for (const char* option : {"--bytes-per-line", "--line-prefix", "--value-prefix",
                               "--line-suffix", "--c-string", "--xxd-name", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // A terminal of 80 columns shows every line whole.
    std::istringstream lines(help.out);
    // The size counts bytes, so a character outside ASCII would count as more than one column.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    const testing::CliResult version = runCli({"--version"}, directory);
    EXPECT_EQ(version.exitCode, 0);
    // The version macro must expand to a string literal, since it is joined to its neighbours at
    // compile time.
    EXPECT_EQ(version.out, "octavel-cli " OCTAVEL_VERSION "\n");
}

TEST_F(Cli, ReportsAFullStandardOutputForHelpAndVersion)
{
    // A buffered write can seem to succeed and fail only when it is flushed; both options must
    // still report that and exit with 1. The descriptor stays open for both runs.
    const int full = ::open("/dev/full", O_WRONLY);
    for (const char* option : {"--help", "--version"}) {
        const testing::CliResult result = runCli({option}, directory, {.output = full});
        EXPECT_EQ(result.exitCode, 1) << option;
        EXPECT_EQ(result.err, "octavel-cli: Standard output cannot be written: No "
                              "space left on device\n")
            << option;
    }
    ::close(full);
}

} // namespace
} // namespace octavel
