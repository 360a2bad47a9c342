// octavel-cli --header, --mutable and --length-type: the declaration for other files.
#include "conversion/base/messages.h"
#include "conversion/format/c_array_declaration.h"
#include "support/cli_runner.h"
#include "support/slow_source.h"
#include "support/strace_runner.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace octavel {
namespace {

using testing::readFile;
using testing::runCli;
using testing::writeFile;

// Google Test builds a new object of this fixture for each test, so no test sees the files of
// another. The three paths are names in the directory and nothing more: a file is there once a
// test or a run writes it, which is why the usage-error test below can expect source.bin alone.
class CliHeader : public ::testing::Test {
protected:
    // The target and the header hold what they held, and nothing stands beside them.
    void expectBothOld() const
    {
        // Holds only if the test wrote "old" and "old header" first and something stands at
        // source.bin. The list of names is compared whole, so a temporary file left under any name
        // fails it as well.
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(readFile(header), "old header");
        EXPECT_EQ(directory.names(),
                  (std::vector<std::string>{"asset.h", "source.bin", "target.c"}));
    }

    // Must stay the first member: members are initialised in the order of declaration, and the
    // three paths below call directory.file() while they are.
    testing::TemporaryDirectory directory;
    std::string source = directory.file("source.bin");
    std::string target = directory.file("target.c");
    std::string header = directory.file("asset.h");
};

// The definition is the one written without --header; the header declares what it defines.
TEST_F(CliHeader, WritesTheHeaderBesideTheSameDefinition)
{
    writeFile(source, "MZ\x90");
    writeFile(header, "old header");
    // Each case pairs options with the declaration they must amount to. Fields left out keep the
    // defaults of CArrayDeclaration, so a case also fails if an option changes something else that
    // the header shows.
    const struct {
        std::vector<std::string> options;
        CArrayDeclaration declaration;
    } cases[] = {
        {{"--c-array=asset"}, {.name = "asset"}},
        {{"--c-string=asset", "--mutable", "--length-type", "unsigned int", "--nul"},
         {.name = "asset",
          .form = CArrayDeclaration::Form::StringLiterals,
          .isMutable = true,
          .lengthType = CArrayDeclaration::LengthType::UnsignedInt,
          .appendNul = true}},
        {{"--c-array=asset", "--length-type=size_t", "--align=16"},
         {.name = "asset", .lengthType = CArrayDeclaration::LengthType::SizeT, .alignment = 16}},
        // The assembler source's header is the C forms', so C and C++ use either alike.
        {{"--asm=asset", "--nul"}, {.name = "asset", .appendNul = true}},
        {{"--asm=asset", "--mutable", "--length-type=unsigned long"},
         {.name = "asset",
          .isMutable = true,
          .lengthType = CArrayDeclaration::LengthType::UnsignedLong}},
    };
    for (const auto& example : cases) {
        std::vector<std::string> arguments = example.options;
        arguments.insert(arguments.end(), {"--line-end=lf", source});
        std::vector<std::string> withHeader = arguments;
        withHeader.insert(withHeader.end(), {"--header=" + header, target});
        const testing::CliResult written = runCli(withHeader, directory);
        EXPECT_EQ(written.exitCode, 0) << written.err;
        EXPECT_EQ(readFile(header), cArrayHeader(example.declaration, "\n", 3));
        // The second run leaves out --header and writes to standard output. Equal text shows that
        // asking for a header changes nothing in the definition.
        arguments.emplace_back("-");
        EXPECT_EQ(readFile(target), runCli(arguments, directory).out);
    }
    // A header may go to standard output as the target may.
    const testing::CliResult piped =
        runCli({"--c-array=asset", "--header", "-", source, target}, directory);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, cArrayHeader({.name = "asset"}, "\r\n", 3));
}

// With --keep-same-header, a header of the same text keeps its file and its time, so that a
// build tool that looks compiles nothing new; one of another size is replaced. Without it, the
// same text is written anew.
TEST_F(CliHeader, KeepsAHeaderOfTheSameTextWhenAsked)
{
    // A header put in place by a rename has another inode, one written in place another time, so
    // the pair shows either. The lambda returns a value, which rules out ASSERT_EQ; if stat fails,
    // the zeroed status gives a pair of zeros.
    const auto fileOf = [this] {
        struct stat status {};
        EXPECT_EQ(::stat(header.c_str(), &status), 0);
        return std::pair{status.st_ino, status.st_mtim.tv_sec};
    };
    // Sets both times far back, so that a header written now differs in whole seconds, however
    // quickly the runs follow each other.
    const auto markOld = [this] {
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, header.c_str(), times, 0), 0);
    };
    const std::vector<std::string> keeping = {"--c-array=asset", "--keep-same-header",
                                              "--header=" + header, source, target};
    writeFile(source, "MZ\x90");
    ASSERT_EQ(runCli(keeping, directory).exitCode, 0);
    markOld();
    const auto kept = fileOf();
    // Other bytes but again three of them, so the header's text stays while the target's must
    // change.
    writeFile(source, "ELF");
    const testing::CliResult same = runCli(keeping, directory);
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(fileOf(), kept);
    EXPECT_EQ(readFile(target), runCli({"--c-array=asset", source, "-"}, directory).out);
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"asset.h", "source.bin", "target.c"}));

    writeFile(source, "ELF!");
    EXPECT_EQ(runCli(keeping, directory).exitCode, 0);
    // Just the time is compared: once the old header is gone, the file system may give its inode
    // number to the new one.
    EXPECT_NE(fileOf().second, kept.second);
    EXPECT_EQ(readFile(header), cArrayHeader({.name = "asset"}, "\r\n", 4));

    // Source and header stay as the last run left them, so the next run has the same text to
    // write. A new time then shows that the text was written although nothing in it changed.
    markOld();
    EXPECT_EQ(runCli({"--c-array=asset", "--header=" + header, source, target}, directory).exitCode,
              0);
    EXPECT_NE(fileOf().second, kept.second);
}

TEST_F(CliHeader, RejectsOptionsThatMakeNoSenseAsUsageErrors)
{
    writeFile(source, "MZ");
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--header", header, source, target},
         "option '--header' needs --c-array, --c-string or --asm"},
        {{"--mutable", source, target}, "option '--mutable' needs --c-array, --c-string or --asm"},
        {{"--length-type=size_t", source, target},
         "option '--length-type' needs --c-array, --c-string or --asm"},
        {{"--c-array", "--header=", source, target}, "option '--header' needs a file name"},
        {{"--c-array", "--keep-same-header", source, target},
         "option '--keep-same-header' needs --header"},
        {{"--c-array", "--header", header, "--static", source, target},
         "options '--header' and '--static' exclude each other: a static array is seen only by "
         "the file that includes it"},
        {{"--reverse", "--c-array", "--header", header, source, target},
         "option '--header' makes no sense with --reverse: a header is not read back"},
        {{"--c-array", "--mutable=yes", source, target}, "option '--mutable' takes no value"},
        {{"--c-string", "--length-type", "int", source, target},
         "length type must be 'unsigned int', 'unsigned long', 'unsigned long long' or "
         "'size_t', not 'int'"},
        {{"--c-array", "--length-type=unsigned", source, target},
         "length type must be 'unsigned int', 'unsigned long', 'unsigned long long' or "
         "'size_t', not 'unsigned'"},
    };
    for (const auto& usage : cases) {
        const testing::CliResult result = runCli(usage.arguments, directory);
        EXPECT_EQ(result.exitCode, 2) << usage.problem;
        EXPECT_EQ(result.err, "octavel-cli: " + usage.problem +
                                  "\nTry 'octavel-cli --help' for more information.\n");
    }
    // The cases share the directory, so one look after the loop shows that no refused run left a
    // target or a header.
    EXPECT_EQ(directory.names(), std::vector<std::string>{"source.bin"});
}

TEST_F(CliHeader, RefusesAHeaderThatIsTheSourceOrTheTarget)
{
    writeFile(source, "MZ");
    writeFile(target, "old");
    // The third case spells the target's path with "/./": it must be known as the same file though
    // the text differs. In the last, both go to standard output, which can take one of them.
    const struct {
        std::string headerName;
        std::string targetName;
        std::string_view message;
    } cases[] = {
        {source, target, messages::sameFile()},
        {target, target, messages::sameTargets()},
        {directory.path().string() + "/./target.c", target, messages::sameTargets()},
        {"-", "-", messages::sameTargets()},
    };
    for (const auto& refusal : cases) {
        const testing::CliResult result =
            runCli({"--c-array=asset", "--header", refusal.headerName, source, refusal.targetName},
                   directory);
        EXPECT_EQ(result.exitCode, 1) << refusal.headerName;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "octavel-cli: " + std::string(refusal.message) + "\n");
    }
    EXPECT_EQ(readFile(source), "MZ");
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"source.bin", "target.c"}));
}

// A source of more bytes than NAME_len counts is refused before anything is written, and
// neither file changes; nor does either when the header cannot be written.
TEST_F(CliHeader, KeepsTheTargetAndTheHeaderOnAFailure)
{
    writeFile(source, "");
    // 2^32 = 4294967296 bytes, one more than the limit of 4294967295 in the messages. Growing the
    // file by resize writes no data.
    std::filesystem::resize_file(source, std::uint64_t{1} << 32);
    // The first two cases fail on the count; unsigned long has the same limit, as C promises it no
    // more than 32 bits. The others leave the length type at its default and fail on the header:
    // /dev/full answers writes with "No space left on device", and the directory "none" does not
    // exist. In the third, --length=2 keeps the run short.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--c-array=asset", "--length-type", "unsigned int", "--header", header, source, target},
         "Source file \"" + source +
             "\" is too large for asset_len of type unsigned int: at most 4294967295 bytes"},
        {{"--c-string=asset", "--length-type=unsigned long", "--header", header, source, target},
         "Source file \"" + source +
             "\" is too large for asset_len of type unsigned long: at most 4294967295 bytes"},
        {{"--c-array=asset", "--header", "/dev/full", "--length=2", source, target},
         "Target file \"/dev/full\" cannot be written: No space left on device"},
        {{"--c-array=asset", "--header", directory.file("none/asset.h"), source, target},
         "Target file \"" + directory.file("none/asset.h") +
             "\" cannot be created: No such file or directory"},
    };
    for (const auto& failure : cases) {
        writeFile(target, "old");
        writeFile(header, "old header");
        const testing::CliResult result = runCli(failure.arguments, directory);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "octavel-cli: " + failure.message + "\n");
        expectBothOld();
    }
}

// Should the header's rename fail after the target took its name, the target's is taken back:
// an old target returns, a new one goes.
TEST_F(CliHeader, TakesTheTargetBackWhenTheHeaderCannotTakeItsName)
{
    // The failure is made by strace: its inject option has renameat return EROFS without carrying
    // it out, while renameat2 is another system call and runs as usual.
    if (!testing::straceWorks()) {
        GTEST_SKIP() << "strace is missing or may not trace here";
    }
    // The target takes its name by renameat2, the header by renameat.
    const std::vector<std::string> failingRename = {"-o", "/dev/null", "-e",
                                                    "inject=renameat:error=EROFS"};
    const std::vector<std::string> arguments = {"--c-array=asset", "--header", header, source,
                                                target};
    writeFile(source, "MZ");
    writeFile(target, "old");
    writeFile(header, "old header");
    EXPECT_EQ(testing::runUnderStrace(failingRename, arguments), 1);
    expectBothOld();

    // With no old target there is nothing to put back, so the new target.c has to be removed. The
    // exact list also shows that no temporary name is left.
    std::filesystem::remove(target);
    EXPECT_EQ(testing::runUnderStrace(failingRename, arguments), 1);
    EXPECT_EQ(readFile(header), "old header");
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"asset.h", "source.bin"}));
}

// A cancel in the middle of the run leaves both files, and nothing beside them.
TEST_F(CliHeader, KeepsTheTargetAndTheHeaderOnACancel)
{
    writeFile(target, "old");
    writeFile(header, "old header");
    testing::SlowSource slow(source);
    testing::CliProcess cli({"--c-array=asset", "--header", header, slow.path(), target},
                            directory);
    // The signal has to come once output has begun; an earlier one would prove nothing about
    // clearing away a half-written file.
    ASSERT_TRUE(testing::waitUntilWriting(cli.pid(), directory));
    ::kill(cli.pid(), SIGTERM);
    // The run ends before the source is stopped; the other way round, the end of the source could
    // let it finish as a success.
    const testing::CliResult result = cli.wait();
    slow.stop();
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
    EXPECT_EQ(result.err, "octavel-cli: Cancelled: target file not written\n");
    expectBothOld();
}

} // namespace
} // namespace octavel
