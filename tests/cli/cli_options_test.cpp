// octavel-cli's options beyond the four settings: line ends, ranges and declarations.
#include "conversion/base/block_size.h"
#include "conversion/format/array_names.h"
#include "conversion/format/c_array_declaration.h"
#include "support/cli_runner.h"
#include "support/reference_listing.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace octavel {
namespace {

using testing::readFile;
using testing::referenceListing;
using testing::runCli;
using testing::writeFile;

// The range edges below stand at the boundary of the blocks a run reads.
constexpr std::size_t kReadBlock = kBlockSize;

// The seed is fixed and the standard defines the numbers of mt19937, so equal counts give equal
// bytes on each run and a failure can be repeated. The cast keeps the low eight bits.
std::vector<std::uint8_t> randomBytes(std::size_t count)
{
    std::mt19937 generator(9);
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

// The bytes a run with this offset and length should list, worked out apart from the program. An
// offset at or past the end gives an empty result: with 5 bytes, offset 7 and length 5, start is 5
// and end is min(5, 5 + 5) = 5.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::uint64_t offset,
                                std::uint64_t length)
{
    const std::size_t start = std::min<std::size_t>(bytes.size(), offset);
    // The length is cut to the size before it is added, as start + UINT64_MAX could wrap round.
    // With 100 bytes, start 1 and that length, the sum is 1 + 100 = 101 and end becomes 100.
    const std::size_t end =
        std::min<std::size_t>(bytes.size(), start + std::min<std::uint64_t>(length, bytes.size()));
    return {bytes.begin() + static_cast<std::ptrdiff_t>(start),
            bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

// octavel-cli with standard output on a pipe that this process reads: what it wrote, and its
// exit status.
std::pair<std::string, int> listIntoPipe(std::vector<std::string> arguments)
{
    int output[2];
    if (::pipe(output) != 0) {
        // No exit status is negative, so -1 cannot be taken for one of the program's.
        return {"", -1};
    }
    const pid_t child = ::fork();
    // Should execv fail, _exit ends the child at once with 127; returning instead would let a
    // second copy of the test program run on.
    if (child == 0) {
        ::dup2(output[1], 1);
        ::close(output[0]);
        // execv takes pointers to writable characters but does not change them, hence the cast.
        // The other pointers lead into arguments, which is this function's own copy and lasts
        // until the call.
        std::vector<char*> argv{const_cast<char*>(OCTAVEL_CLI_PATH)};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    std::string text;
    char buffer[65536];
    // Reads to the end before waitpid: a child whose listing fills the pipe cannot exit until
    // someone empties it. The end comes when the child is done, since this process closed its own
    // write end above.
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A run ended by a signal gets 128 plus the signal's number, as a shell reports it, so that it
    // cannot pass for status 0.
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

class CliOptions : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;
    std::string source = directory.file("source.bin");
    std::string target = directory.file("target.txt");
};

// Any width the window does not offer, both ways: the listing is the reference's, and
// --reverse with the same width reads it back.
TEST_F(CliOptions, ListsAndReadsBackAnyWidth)
{
    // 10000 bytes leave the last line short for some widths and full for others: 4 values remain
    // at width 7 or 12 and 1808 at 4096, while at 1 and 100 the last line is full.
    const std::vector<std::uint8_t> bytes = randomBytes(10000);
    writeFile(source, bytes);
    constexpr std::uint16_t kWidths[] = {1, 7, 12, 100, 4096};
    for (const std::uint16_t width : kWidths) {
        const std::string option = "--bytes-per-line=" + std::to_string(width);
        const testing::CliResult listed = runCli({option, source, target}, directory);
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_EQ(readFile(target), referenceListing(bytes, ListingSettings{width, "", "0x", ","}))
            << width;
        const testing::CliResult read = runCli({"--reverse", option, target, "-"}, directory);
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, std::string(bytes.begin(), bytes.end())) << width;
        // A neighbouring width that is also in range: 7 gives 8, and 4096 gives 4096 % 4096 + 1 =
        // 1. Reading with the wrong width must fail with status 1, though the values themselves
        // are well formed.
        const std::string other = "--bytes-per-line=" + std::to_string(width % 4096 + 1);
        EXPECT_EQ(runCli({"--reverse", other, target, "-"}, directory).exitCode, 1) << width;
    }
}

TEST_F(CliOptions, EndsLinesWithLfOrCrLf)
{
    // At 8 values a line, 100 bytes make twelve full lines and one of four, so the end of a short
    // last line is checked too.
    const std::vector<std::uint8_t> bytes = randomBytes(100);
    writeFile(source, bytes);
    for (const auto& [option, lineEnd] :
         {std::pair{"--line-end=lf", "\n"}, std::pair{"--line-end=crlf", "\r\n"}}) {
        const testing::CliResult result =
            runCli({option, "--bytes-per-line", "8", source, "-"}, directory);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, referenceListing(bytes, ListingSettings{8, "", "0x", ","}, lineEnd));
    }
}

// The same ranges of a file, which is skipped by seeking, and of a pipe, which is read past.
TEST_F(CliOptions, ListsARangeOfAFileOrAPipe)
{
    // One block and 100 bytes more, so that a range can begin before, at or after the block's edge
    // and still have bytes to list.
    const std::size_t size = kReadBlock + 100;
    const std::vector<std::uint8_t> bytes = randomBytes(size);
    writeFile(source, bytes);
    const std::string fifo = directory.file("source.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A run that needs only the start of the pipe may end before the feeder is done.
    std::signal(SIGPIPE, SIG_IGN);
    constexpr std::uint64_t kAll = UINT64_MAX;
    // The first two fields are the texts given to the program, the other two what slice must cut.
    // "0x40000", "262143" and "0x40001" stand for kReadBlock, one less and one more, which holds
    // while kBlockSize is 262144; if it changes, these texts must change with it. An empty length
    // leaves the option out and is matched by kAll. Offsets at the end, past it and at the largest
    // 64-bit number must list nothing and still succeed.
    const struct {
        std::string offset;
        std::string length;
        std::uint64_t offsetValue;
        std::uint64_t lengthValue;
    } cases[] = {
        {"0", "0", 0, 0},
        {"0", "1", 0, 1},
        {"1", "", 1, kAll},
        {"0x40000", "", kReadBlock, kAll},
        {"262143", "2", kReadBlock - 1, 2},
        {"0", "0x40001", 0, kReadBlock + 1},
        {std::to_string(size - 1), "", size - 1, kAll},
        {std::to_string(size), "", size, kAll},
        {std::to_string(size + 1), "5", size + 1, 5},
        {"10", "999999999999", 10, 999999999999},
        {"18446744073709551615", "", kAll, kAll},
    };
    for (const auto& range : cases) {
        std::vector<std::string> arguments = {"--offset=" + range.offset};
        if (!range.length.empty()) {
            arguments.push_back("--length=" + range.length);
        }
        // No option sets the format here, so the listing is expected in startupSettings().
        const std::string expected =
            referenceListing(slice(bytes, range.offsetValue, range.lengthValue), startupSettings());

        std::vector<std::string> fromFile = arguments;
        fromFile.insert(fromFile.end(), {source, "-"});
        const testing::CliResult file = runCli(fromFile, directory);
        EXPECT_EQ(file.exitCode, 0) << file.err;
        EXPECT_EQ(file.out, expected)
            << "file, offset " << range.offset << " length " << range.length;

        // Opening a FIFO to write waits until a reader opens it, and the reader comes with the
        // runCli call below, so the writing needs a thread of its own.
        std::thread feeder([&] { writeFile(fifo, bytes); });
        std::vector<std::string> fromPipe = arguments;
        fromPipe.insert(fromPipe.end(), {"-", "-"});
        const testing::CliResult pipe = runCli(fromPipe, directory, fifo);
        // Joined before the next round, so that the bytes of one case cannot mix with those of the
        // next in the one FIFO.
        feeder.join();
        EXPECT_EQ(pipe.exitCode, 0) << pipe.err;
        EXPECT_EQ(pipe.out, expected)
            << "pipe, offset " << range.offset << " length " << range.length;
    }
}

// A pipe is written in pieces that fit it, from the formatting thread.
TEST_F(CliOptions, ListsIntoAPipe)
{
    // Three whole blocks and five bytes, 786437 with blocks of 262144: more than a pipe holds by
    // default on Linux, so the writer has to wait for the reader again and again.
    const std::vector<std::uint8_t> bytes = randomBytes(3 * kReadBlock + 5);
    writeFile(source, bytes);
    const ListingSettings settings{32, "  ", "0x", ","};
    const std::string listing = referenceListing(bytes, settings, "\n");
    const auto [plain, plainStatus] =
        listIntoPipe({"--bytes-per-line=32", "--line-prefix=  ", "--line-end=lf", source, "-"});
    EXPECT_EQ(plainStatus, 0);
    EXPECT_EQ(plain, listing);
    const auto [declared, declaredStatus] =
        listIntoPipe({"--c-array=data", "--bytes-per-line=32", "--line-prefix=  ", "--line-end=lf",
                      source, "-"});
    EXPECT_EQ(declaredStatus, 0);
    const CArrayDeclaration declaration{.name = "data"};
    EXPECT_EQ(declared, cArrayOpening(declaration, "\n") + listing +
                            cArrayClosing(declaration, "\n", bytes.size()));
}

TEST_F(CliOptions, NamesTheArrayAfterTheSourceUnlessToldOtherwise)
{
    // A dot or a dash becomes an underscore, and "data_" goes before a leading digit, since no C
    // identifier starts with one. A name given as --c-array=model is used as it stands. In the
    // last case, 4D is the "M" of the "MZ" written below.
    const struct {
        std::string fileName;
        std::vector<std::string> options;
        std::string declarationStart;
    } cases[] = {
        {"my-logo.v2.png", {"--c-array"}, "const unsigned char my_logo_v2_png[] = {\r\n"},
        {"3d.bin", {"--c-array"}, "const unsigned char data_3d_bin[] = {\r\n"},
        {"3d.bin",
         {"--c-array=model", "--static", "--line-end", "lf"},
         "static const unsigned char model[] = {\n"},
        // Static, a name of the C library takes nothing from it.
        {"a.bin", {"--c-array=time", "--static"}, "static const unsigned char time[] = {\r\n"},
        {"a.bin",
         {"--c-array=data", "--value-prefix=(unsigned char)0X"},
         "const unsigned char data[] = {\r\n(unsigned char)0X4D"},
    };
    for (const auto& example : cases) {
        const std::string path = directory.file(example.fileName);
        writeFile(path, "MZ");
        std::vector<std::string> arguments = example.options;
        arguments.insert(arguments.end(), {path, "-"});
        const testing::CliResult result = runCli(arguments, directory);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find(example.declarationStart), std::string::npos) << result.out;
    }
    writeFile(source, "MZ");
    const testing::CliResult fromInput = runCli({"--c-array=piped", "-", "-"}, directory, source);
    EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err;
    // The line end in front makes sure that the declaration starts its line, with no "static"
    // before it.
    EXPECT_NE(fromInput.out.find("\nconst unsigned char piped[] = {"), std::string::npos)
        << fromInput.out;
}

// A name made of a file's is one a program can use, whatever the file is called; standard
// input by the name of its device too.
TEST_F(CliOptions, MakesAUsableNameOfAnyFileName)
{
    // A run of characters that C does not allow becomes one underscore: "é €." in the first name
    // turns into a single "_". A name that C or its library has taken gets "_data" at the end, a
    // leading underscore is dropped, and "..." leaves nothing, so that the name is "data".
    const struct {
        std::string fileName;
        std::string form;
        std::string name;
    } cases[] = {
        {"fav icon ünïcødé €.png", "--c-array", "fav_icon_n_c_d_png"},
        {"a  b.bin", "--c-string", "a_b_bin"},
        {"int", "--c-array", "int_data"},
        {"errno", "--c-string", "errno_data"},
        {"_Foo", "--c-array", "Foo"},
        {"...", "--c-array", "data"},
    };
    for (const auto& example : cases) {
        const std::string path = directory.file(example.fileName);
        writeFile(path, "MZ");
        const testing::CliResult result = runCli({example.form, path, "-"}, directory);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The text stops at "=", as a brace follows in one form and string literals in the other.
        EXPECT_NE(result.out.find("unsigned char " + example.name + "[] ="), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("unsigned long long " + example.name + "_len = 2ULL;"),
                  std::string::npos)
            << result.out;
    }
    // stdin is itself a name of the C library, so the device's file name gets "_data" like errno
    // above.
    writeFile(source, "MZ");
    const testing::CliResult fromDevice =
        runCli({"--c-array", "/dev/stdin", "-"}, directory, source);
    EXPECT_EQ(fromDevice.exitCode, 0) << fromDevice.err;
    EXPECT_NE(fromDevice.out.find("unsigned char stdin_data[] = {"), std::string::npos)
        << fromDevice.out;
}

// The first line of what `xxd -i` writes for `path` in `folder`: its array.
std::optional<std::string> xxdDeclaration(const std::string& folder, const std::string& path)
{
    // The shell leaves what stands in single quotes alone, so blanks do no harm, but folder and
    // path must hold no single quote. With the error output thrown away, a missing xxd shows just
    // in the exit status.
    FILE* xxd = ::popen(("cd '" + folder + "' && xxd -i '" + path + "' 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, xxd)) > 0;) {
        text.append(buffer, got);
    }
    // pclose waits for the shell and gives its status. Anything but 0 means there is no array to
    // compare, and the empty result lets the caller skip the test.
    if (::pclose(xxd) != 0) {
        return std::nullopt;
    }
    return text.substr(0, text.find('\n'));
}

TEST_F(CliOptions, NamesTheArrayAsXxdIncludeDoes)
{
    // Three things must agree: what xxd writes, xxdArrayName and the program. Each name goes
    // through xxd twice, alone and as a full path, since xxd makes the array's name of the path as
    // it is given.
    const std::string names[] = {"logo.png", "My File.PNG", "int", "3d.bin", "a__b", "ü.txt"};
    for (const std::string& name : names) {
        const std::string path = directory.file(name);
        writeFile(path, "MZ");
        const std::optional<std::string> byXxd = xxdDeclaration(directory.path().string(), path);
        const std::optional<std::string> relative = xxdDeclaration(directory.path().string(), name);
        if (!byXxd || !relative) {
            GTEST_SKIP() << "xxd is not installed";
        }
        EXPECT_EQ(*relative, "unsigned char " + xxdArrayName(name) + "[] = {");
        const std::string arrayName = xxdArrayName(path);
        EXPECT_EQ(*byXxd, "unsigned char " + arrayName + "[] = {");
        const testing::CliResult result =
            runCli({"--c-array", "--xxd-name", "--line-end=lf", path, "-"}, directory);
        // The name holds the path of the temporary directory, which may differ between machines,
        // so the branch is chosen by the library's own rule. A name that the rule refuses must end
        // in a usage error that shows the name and the way out.
        if (isUsableArrayName(arrayName)) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_NE(result.out.find("unsigned char " + arrayName + "[] = {\n"), std::string::npos)
                << result.out;
        } else {
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.err, "octavel-cli: xxd -i would name the array of '" + path + "' '" +
                                      arrayName +
                                      "', which is not a C identifier a program can use; give "
                                      "one with --c-array=NAME\nTry 'octavel-cli --help' for "
                                      "more information.\n");
        }
    }
}

TEST_F(CliOptions, RejectsWrongDeclarationsAndRangesAsUsageErrors)
{
    writeFile(source, "MZ");
    // Limits are tried from outside: 0 and 4097 for 1 to 4096 values per line, and 8192, a power
    // of two but above 4096, for the alignment, where 0x30 is 48 and no power of two.
    // 18446744073709551616 and 0x10000000000000000 are both 2^64, one more than a 64-bit number
    // holds; the range test above accepts 18446744073709551615. Where two options do not fit, as
    // with "--line-prefix=" and "--value-prefix=" after --c-string, the message names the first.
    const struct {
        // The word after an option that needs a value is taken as that value even when it begins
        // with a dash, so "--offset", "-1" is reported as a bad number and not as an unknown
        // option.
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--c-array=", source, target}, "'' is not a C identifier a program can use"},
        {{"--c-array=3d", source, target}, "'3d' is not a C identifier a program can use"},
        {{"--c-array=my-logo", source, target},
         "'my-logo' is not a C identifier a program can use"},
        {{"--c-array=static", source, target}, "'static' is not a C identifier a program can use"},
        {{"--c-array", "-", target},
         "'--c-array' needs a name when SOURCE is standard input: --c-array=NAME"},
        {{"--c-string=3d", source, target}, "'3d' is not a C identifier a program can use"},
        {{"--c-string", "-", target},
         "'--c-string' needs a name when SOURCE is standard input: --c-string=NAME"},
        {{"--xxd-name", source, target},
         "option '--xxd-name' needs --c-array, --c-string or --asm"},
        {{"--c-array=logo", "--xxd-name", source, target},
         "options '--c-array=NAME' and '--xxd-name' exclude each other"},
        {{"--xxd-name", "--c-string", "-", target},
         "'--c-string' needs a name when SOURCE is standard input: --c-string=NAME"},
        {{"--c-array", "--xxd-name=yes", source, target}, "option '--xxd-name' takes no value"},
        {{"--c-array", "--c-string=data", source, target},
         "options '--c-array' and '--c-string' exclude each other"},
        {{"--c-string=data", source, target, "--c-array=data"},
         "options '--c-string' and '--c-array' exclude each other"},
        {{"--bytes-per-line=32", "--c-string", source, target},
         "option '--bytes-per-line' does not apply to --c-string"},
        {{"--c-string", "--line-prefix=", "--value-prefix=", source, target},
         "option '--line-prefix' does not apply to --c-string"},
        {{"--c-string", "--value-prefix", "0x", source, target},
         "option '--value-prefix' does not apply to --c-string"},
        {{"--c-string", "--line-suffix=,", source, target},
         "option '--line-suffix' does not apply to --c-string"},
        // Digits a C compiler would read as decimal or octal numbers, not the bytes.
        {{"--c-array", "--value-prefix=", source, target},
         "with --c-array the value prefix must be 0x, or a cast and 0x, which makes the digits "
         "hexadecimal to a C compiler, not ''"},
        {{"--c-array", "--value-prefix", "0", source, target},
         "with --c-array the value prefix must be 0x, or a cast and 0x, which makes the digits "
         "hexadecimal to a C compiler, not '0'"},
        {{"--asm", "--value-prefix=$", source, target},
         "with --asm the value prefix must be 0x, which makes the digits hexadecimal to an "
         "assembler, not '$'"},
        {{"--asm", "--value-prefix=-0x", source, target},
         "with --asm the value prefix must be 0x, which makes the digits hexadecimal to an "
         "assembler, not '-0x'"},
        {{"--c-array", "--value-prefix=~0x", source, target},
         "with --c-array the value prefix must be 0x, or a cast and 0x, which makes the digits "
         "hexadecimal to a C compiler, not '~0x'"},
        // What could change the values an assembler takes from a line.
        {{"--asm", "--line-suffix=, ", source, target},
         "with --asm the line suffix may hold blanks alone, not ', '"},
        {{"--asm", "--line-suffix=+1", source, target},
         "with --asm the line suffix may hold blanks alone, not '+1'"},
        {{"--asm", "--line-prefix=.4byte ", source, target},
         "with --asm the line prefix must be .byte and blanks, not '.4byte '"},
        {{"--asm", "--line-prefix=#", source, target},
         "with --asm the line prefix must be .byte and blanks, not '#'"},
        // Names that the array would take from the C library for the whole program.
        {{"--c-array=time", source, target},
         "'time' or its count is a name of the C library, which an array that links from other "
         "files would take from it; give another, or --static"},
        {{"--c-string=stat", "--header", target + ".h", source, target},
         "'stat' or its count is a name of the C library, which an array that links from other "
         "files would take from it; give another, or --static"},
        {{"--static", source, target}, "option '--static' needs --c-array, --c-string or --asm"},
        {{"--nul", source, target}, "option '--nul' needs --c-array, --c-string or --asm"},
        {{"--align", "16", source, target},
         "option '--align' needs --c-array, --c-string or --asm"},
        {{"--c-array", "--static=yes", source, target}, "option '--static' takes no value"},
        {{"--c-array", "--align", "3", source, target},
         "alignment must be a power of two up to 4096, not '3'"},
        {{"--c-array", "--align=0", source, target},
         "alignment must be a power of two up to 4096, not '0'"},
        {{"--c-array", "--align=8192", source, target},
         "alignment must be a power of two up to 4096, not '8192'"},
        {{"--c-array", "--align=0x30", source, target},
         "alignment must be a power of two up to 4096, not '0x30'"},
        {{"--c-array", "--align=-8", source, target},
         "alignment must be a power of two up to 4096, not '-8'"},
        {{"--line-end", "cr", source, target}, "line end must be 'crlf' or 'lf', not 'cr'"},
        {{"--bytes-per-line=0", source, target}, "values per line must be 1 to 4096, not '0'"},
        {{"--bytes-per-line", "4097", source, target},
         "values per line must be 1 to 4096, not '4097'"},
        {{"--bytes-per-line=-8", source, target}, "values per line must be 1 to 4096, not '-8'"},
        {{"--bytes-per-line=12k", source, target}, "values per line must be 1 to 4096, not '12k'"},
        {{"--bytes-per-line=", source, target}, "values per line must be 1 to 4096, not ''"},
        {{"--bytes-per-line=0x10000000000000000", source, target},
         "values per line must be 1 to 4096, not '0x10000000000000000'"},
        {{"--offset", "-1", source, target},
         "'--offset' needs a number of bytes, decimal or 0x hexadecimal, not '-1'"},
        {{"--length=+5", source, target},
         "'--length' needs a number of bytes, decimal or 0x hexadecimal, not '+5'"},
        {{"--offset=0x", source, target},
         "'--offset' needs a number of bytes, decimal or 0x hexadecimal, not '0x'"},
        {{"--offset=12k", source, target},
         "'--offset' needs a number of bytes, decimal or 0x hexadecimal, not '12k'"},
        {{"--offset= 5", source, target},
         "'--offset' needs a number of bytes, decimal or 0x hexadecimal, not ' 5'"},
        {{"--length=", source, target},
         "'--length' needs a number of bytes, decimal or 0x hexadecimal, not ''"},
        {{"--offset=18446744073709551616", source, target},
         "the number '18446744073709551616' for '--offset' is too large"},
        {{"--length=0x10000000000000000", source, target},
         "the number '0x10000000000000000' for '--length' is too large"},
        {{source, target, "--offset"}, "option '--offset' needs a value"},
    };
    for (const auto& usage : cases) {
        const testing::CliResult result = runCli(usage.arguments, directory);
        EXPECT_EQ(result.exitCode, 2) << usage.problem;
        EXPECT_EQ(result.err, "octavel-cli: " + usage.problem +
                                  "\nTry 'octavel-cli --help' for more information.\n");
    }
    // The cases share one target, so a file left there by a refused run would be found here after
    // the loop.
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
} // namespace octavel
