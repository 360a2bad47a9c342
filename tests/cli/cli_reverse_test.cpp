// octavel-cli --reverse: reading a listing back into its bytes.
#include "conversion/format/array_names.h"
#include "conversion/format/c_array_declaration.h"
#include "support/cli_runner.h"
#include "support/old_target_fixture.h"

#include <gtest/gtest.h>
#include <random>

namespace octavel {
namespace {

using testing::readFile;
using testing::runCli;
using testing::writeFile;

// The generator starts from the same seed on each call, so a given count yields the same bytes in
// every run and a failure can be repeated.
std::string randomText(std::size_t count)
{
    std::mt19937 generator(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        // Keeps the low 8 bits of each 32-bit draw, so the text may hold NUL, CR, LF, quotes and
        // bytes above 0x7F, which a listing must carry unharmed.
        byte = static_cast<char>(generator());
    }
    return bytes;
}

TEST(CliReverse, ReadsBackWhatItWroteWithTheSameOptions)
{
    testing::TemporaryDirectory directory;
    // 5000 is a multiple of none of the line lengths 16, 32 and 7 (5000 = 312 * 16 + 8 = 714 * 7 +
    // 2), so listings of values in such lines also end in a short line.
    const std::string bytes = randomText(5000);
    const std::string original = directory.file("logo.png");
    const std::string listing = directory.file("logo.h");
    const std::string again = directory.file("again.bin");
    writeFile(original, bytes);
    // Each set is passed unchanged to the forward and the reverse run; the empty one covers the
    // plain listing with its defaults.
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--bytes-per-line", "32", "--line-prefix", "  DB ", "--value-prefix", "$", "--line-suffix",
         ";", "--line-end", "lf"},
        {"--c-array=logo_png", "--static", "--align", "64", "--nul"},
        {"--c-string=logo_png", "--static", "--align", "64", "--line-end", "lf"},
        {"--c-array=logo_png", "--mutable", "--length-type", "unsigned int"},
        {"--c-string=logo_png", "--mutable", "--length-type=size_t", "--nul"},
        {"--c-array=logo_png", "--static", "--length-type=unsigned long", "--nul"},
        {"--asm=logo_png", "--align", "64", "--nul"},
        {"--asm=logo_png", "--static", "--mutable", "--length-type=unsigned int", "--line-end=lf"},
        {"--asm=logo_png", "--bytes-per-line", "7", "--line-prefix", "\t.byte\t", "--value-prefix",
         "0X"},
    };
    for (const auto& options : optionSets) {
        std::vector<std::string> forward = options;
        forward.insert(forward.end(), {original, listing});
        // Stops the test on failure, since the reverse run would otherwise read the listing left
        // by the round before.
        ASSERT_EQ(runCli(forward, directory).exitCode, 0);
        std::vector<std::string> back = {"--reverse"};
        back.insert(back.end(), options.begin(), options.end());
        back.insert(back.end(), {listing, again});
        const testing::CliResult result = runCli(back, directory);
        // The exit code matters beside the bytes: from the second round on, again.bin already
        // holds the right ones, so comparing them alone would miss a run that wrote nothing.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(readFile(again), bytes);
    }
}

TEST(CliReverse, NamesTheArrayAfterTheTargetAndReadsStandardStreams)
{
    testing::TemporaryDirectory directory;
    const std::string listing = directory.file("listing.h");
    // The name that --c-array without a value derives from the target data.bin, its dot turned
    // into an underscore.
    const CArrayDeclaration declaration{.name = "data_bin"};
    writeFile(listing, cArrayOpening(declaration, "\r\n") + "0x41\r\n" +
                           cArrayClosing(declaration, "\r\n", 1));
    EXPECT_EQ(
        runCli({"--reverse", "--c-array", listing, directory.file("data.bin")}, directory).exitCode,
        0);
    EXPECT_EQ(readFile(directory.file("data.bin")), "A");
    // Standard output offers no file name to derive the array's name from, so NAME is given here.
    // The listing comes in through standard input.
    const testing::CliResult piped =
        runCli({"--reverse", "--c-array=data_bin", "-", "-"}, directory, listing);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, "A");
    // The listing names its array after another file, as xxd -i names the target.
    const std::string again = directory.file("again.bin");
    const std::string bytes = directory.file("bytes.bin");
    writeFile(bytes, "B");
    // The bytes come from bytes.bin while the array is named after again.bin, so the reverse run
    // below finds the name it expects only by deriving it from its target, in the way --xxd-name
    // selects.
    ASSERT_EQ(runCli({"--c-array=" + xxdArrayName(again), bytes, listing}, directory).exitCode, 0);
    const testing::CliResult named =
        runCli({"--reverse", "--c-array", "--xxd-name", listing, again}, directory);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(readFile(again), "B");
}

TEST(CliReverse, RefusesOptionsThatMakeNoSense)
{
    testing::TemporaryDirectory directory;
    // Each problem is a part of the message, searched for in the error output rather than compared
    // with the whole of it.
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--reverse", "--offset", "1", "a", "b"}, "'--offset' makes no sense with --reverse"},
        {{"--reverse", "--length=1", "a", "b"}, "'--length' makes no sense with --reverse"},
        {{"--lenient", "a", "b"}, "'--lenient' needs --reverse"},
        {{"--reverse=yes", "a", "b"}, "'--reverse' takes no value"},
        {{"--reverse", "--c-array", "a", "-"}, "needs a name when TARGET is standard output"},
        {{"--reverse", "--lenient", "--c-string", "a", "b"},
         "'--lenient' reads values, not the string literals of --c-string"},
        {{"--reverse", "--lenient", "--asm", "a", "b"},
         "'--lenient' reads C, not the assembler source of --asm"},
    };
    for (const auto& usage : cases) {
        const testing::CliResult result = runCli(usage.arguments, directory);
        // 2 marks a mistake in the options; a listing that cannot be read back gives 1, as in the
        // refusals further down.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(usage.problem), std::string::npos) << result.err;
    }
}

// The tests below put "old" into target before a run that must fail, then call
// expectTheOldTargetAlone to check what the run left behind.
class CliReverseRefusal : public testing::OldTargetTest {};

// An assembler source is read with the settings it was written with, its own defaults unless
// given: a listing of other settings, or named otherwise, is refused.
TEST_F(CliReverseRefusal, ReadsAnAssemblerSourceOnlyWithItsOwnSettingsAndName)
{
    // The original lives in a folder of its own, so that it adds no file to the fixture's.
    testing::TemporaryDirectory elsewhere;
    const std::string bytes = elsewhere.file("logo.png");
    writeFile(bytes, "MZ");
    const std::string& listing = source;
    ASSERT_EQ(runCli({"--asm=logo", bytes, listing}, elsewhere).exitCode, 0);
    writeFile(target, "old");
    const struct {
        std::vector<std::string> options;
        std::string fault;
    } cases[] = {
        {{"--asm=logo", "--line-prefix=.byte  "}, R"(line 5, column 7: expected " ", found "0")"},
        {{"--asm=icon"},
         R"(line 2, column 8: the array is called "logo", NAME "icon" was expected; give --asm=logo)"},
        {{"--asm=logo", "--line-end=lf"}, "line 1, column 17: expected LF, found CR"},
        {{"--c-array=logo"}, R"(line 1, column 1: expected "#", found ".")"},
    };
    for (const auto& example : cases) {
        std::vector<std::string> arguments = {"--reverse"};
        arguments.insert(arguments.end(), example.options.begin(), example.options.end());
        arguments.insert(arguments.end(), {listing, target});
        const testing::CliResult result = runCli(arguments, directory);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(example.fault), std::string::npos) << result.err;
        expectTheOldTargetAlone();
    }
    // The same listing is accepted once name and settings match, which shows that the refusals
    // above came from the options and not from the listing. Only now does the target lose its old
    // content.
    EXPECT_EQ(runCli({"--reverse", "--asm=logo", listing, target}, directory).exitCode, 0);
    EXPECT_EQ(readFile(target), "MZ");
}

TEST_F(CliReverseRefusal, SaysWhereTheListingGoesWrongAndKeepsTheOldTarget)
{
    const CArrayDeclaration other{.name = "s_bin"};
    const struct {
        std::string listing;
        std::vector<std::string> options;
        std::string problem; // after the listing's name
    } cases[] = {
        // With 8 values a line, the first line is short.
        {"0x01,0x02,\r\n0x03,0xG4\r\n",
         {"--bytes-per-line", "8"},
         ", line 1, column 11: expected \"0\", found CR"},
        {cArrayOpening(other, "\r\n") + "0x41\r\n" + cArrayClosing(other, "\r\n", 1),
         {"--c-array=back_bin"},
         ", line 1, column 25: the array is called \"s_bin\", NAME \"back_bin\" was expected; "
         "give --c-array=s_bin"},
        {"char a[] = {0x01};\nchar b[] = {0x02};\n",
         {"--lenient"},
         ": it defines 2 arrays, a (line 1) and b (line 2); give --c-array=NAME to read one of "
         "them"},
        {"uint16_t w[] = {0x4d5a};",
         {"--lenient"},
         ", line 1, column 17: expected a byte of one or two hex digits after \"0x\", found "
         "\"0x4d5a\""},
        {"unsigned char H[] = {\n0x01\n};\nunsigned int H_LEN = 2;\n",
         {"--lenient"},
         ", line 4, column 22: expected the number of bytes, 1, found \"2\""},
    };
    for (const auto& refused : cases) {
        writeFile(target, "old");
        writeFile(source, refused.listing);
        std::vector<std::string> arguments = {"--reverse"};
        arguments.insert(arguments.end(), refused.options.begin(), refused.options.end());
        arguments.insert(arguments.end(), {source, target});
        const testing::CliResult result = runCli(arguments, directory);
        EXPECT_EQ(result.exitCode, 1);
        // The whole error output is compared, so a second message or a wrong place would fail too.
        EXPECT_EQ(result.err, "octavel-cli: Listing \"" + source + "\"" + refused.problem + "\n");
        expectTheOldTargetAlone();
    }
}

// A long listing is read on several threads; of two faults in it, the first is named.
TEST_F(CliReverseRefusal, NamesTheFirstFaultOfALongListing)
{
    const std::string bytes = randomText(std::size_t{1} << 20);
    testing::TemporaryDirectory elsewhere;
    const std::string original = elsewhere.file("original.bin");
    writeFile(original, bytes);
    ASSERT_EQ(runCli({original, source}, directory).exitCode, 0);
    // The intact listing is read back first, so that the later refusal can only come from the
    // digits changed.
    const testing::CliResult read = runCli({"--reverse", source, target}, directory);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(readFile(target), bytes);

    // Replaces the megabyte just read back, so that the refused run again has an old target to
    // keep.
    writeFile(target, "old");
    std::string listing = readFile(source);
    // Full lines of 16 values take 82 characters; the third value's first digit is the 13th.
    for (const std::size_t line : {std::size_t{60000}, std::size_t{40000}}) {
        listing[(line - 1) * 82 + 12] = 'G';
    }
    writeFile(source, listing);
    const testing::CliResult refused = runCli({"--reverse", source, target}, directory);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "octavel-cli: Listing \"" + source +
                               "\", line 40000, column 13: expected a hex digit, found \"G\"\n");
    expectTheOldTargetAlone();
}

} // namespace
} // namespace octavel
