// Assembler sources from octavel-cli --asm, assembled by every assembler installed with its
// warnings errors, and linked, the linker's warnings errors too, into a C and a C++ program that
// include the header: the programs hand back exactly the source's bytes, with the size and the
// alignment the options promise, and the symbols have the sizes and the kinds the header says.
#include "support/cli_runner.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <unistd.h>

namespace octavel {
namespace {

using testing::readFile;
using testing::runCli;
using testing::runProgram;
using testing::writeFile;

// Whether a program of that name is on the PATH.
bool isInstalled(std::string_view program)
{
    // Without a PATH nothing counts as installed, and the tests are skipped.
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        // For "/usr/bin:/bin" and "as" the first round tries /usr/bin/as and drops nine
        // characters, colon included; the second finds no colon, takes the whole rest and tries
        // /bin/as. Dropping that rest empties the view and ends the loop.
        const std::size_t colon = folders.find(':');
        const std::string file = std::string(folders.substr(0, colon)).append("/").append(program);
        if (::access(file.c_str(), X_OK) == 0) {
            return true;
        }
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    }
    return false;
}

// One way to assemble a listing. The first word of the command is the program looked up on the
// PATH, and the name becomes part of the test's name.
struct Assembler {
    const char* name;
    std::vector<std::string> command; // before -o OBJECT SOURCE
    const char* extension;            // S: through the C preprocessor first
};

// GoogleTest prints parameters with this operator; without it a failure would show the structure's
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Assembler& assembler)
{
    return out << assembler.name;
}

// A symbol as nm -S shows it: its place in its section, its size, and its kind: R read-only,
// D data, lowercase if local.
struct Symbol {
    // The defaults stand for a symbol that was not found, and are chosen to fail the checks: 1 is
    // no multiple of 4 or 8, no array here has size 0, and no expected kind is a question mark.
    std::uint64_t address = 1;
    std::uint64_t size = 0;
    char kind = '?';
};

// Reads the output four words at a time. A line "0000000000000010 00000000000003e8 R asset" gives
// address 16, size 1000 and kind R.
Symbol symbolOf(const std::string& nmOutput, const std::string& name)
{
    std::istringstream lines(nmOutput);
    std::string address;
    std::string size;
    std::string kind;
    std::string symbol;
    while (lines >> address >> size >> kind >> symbol) {
        if (symbol == name) {
            return {std::stoull(address, nullptr, 16), std::stoull(size, nullptr, 16), kind[0]};
        }
    }
    return {};
}

std::string randomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. The cast
    // below keeps the low eight bits of each number.
    std::mt19937 generator(11);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

// Checks what the header declares against what the object holds, then writes the bytes.
std::string programText(std::size_t elements, bool nul, std::size_t alignment, bool writes)
{
    // The header is included twice to show that it guards itself. Each check in the program
    // returns a number of its own, from 3 to 6, so the exit code tells which one failed.
    std::string text = "#include <stdio.h>\n#include \"asset.h\"\n#include \"asset.h\"\n";
    text += "int main(void)\n{\n";
    text += "    if (sizeof asset != " + std::to_string(elements) + ") return 3;\n";
    // The length leaves out the added zero, which is why the zero is found at that very index.
    if (nul) {
        text += "    if (asset[asset_len] != 0) return 4;\n";
    }
    // An alignment of 0 means that none was asked for.
    if (alignment > 0) {
        text += "    if ((size_t)(const void*)asset % " + std::to_string(alignment) +
                " != 0) return 5;\n";
    }
    // Changing a byte and restoring it proves that the array can be written: a const declaration
    // would not compile, and read-only memory would stop the program. The content stays the same,
    // even for 255, which wraps to 0 and back.
    if (writes) {
        text += "    asset[0] = (unsigned char)(asset[0] + 1);\n"
                "    asset[0] = (unsigned char)(asset[0] - 1);\n";
    }
    // The width of the length goes first, followed by a space, so the caller can check it in the
    // same output as the bytes.
    text += "    printf(\"%u \", (unsigned)sizeof asset_len);\n";
    text +=
        "    return fwrite(asset, 1, (size_t)asset_len, stdout) == (size_t)asset_len ? 0 : 6;\n";
    text += "}\n";
    return text;
}

class AssemblerCompile : public ::testing::TestWithParam<Assembler> {};

TEST_P(AssemblerCompile, AssemblesWithoutWarningsAndLinksIntoCAndCxx)
{
    const Assembler& assembler = GetParam();
    // A missing tool skips the test rather than failing it, so machines need not have every
    // assembler.
    if (!isInstalled(assembler.command.front()) || !isInstalled("nm")) {
        GTEST_SKIP() << assembler.command.front() << " or nm is not installed";
    }
    const std::string asset = randomBytes(1000);
    const struct {
        std::string content;
        std::vector<std::string> options;
        // 8 is the width of the default length type and of unsigned long, size_t and unsigned long
        // long on a 64-bit Linux; unsigned int has 4.
        std::size_t countWidth; // sizeof NAME_len
    } cases[] = {
        {"", {}, 8},
        {"Z", {}, 8},
        {"", {"--nul"}, 8},
        {asset, {"--nul", "--line-end=lf"}, 8},
        {asset, {"--align=4096"}, 8},
        {asset, {"--align", "0x10", "--mutable"}, 8},
        {asset, {"--static"}, 8},
        {asset, {"--static", "--mutable", "--length-type=unsigned int"}, 4},
        {asset, {"--length-type=unsigned int"}, 4},
        {asset, {"--length-type", "unsigned long", "--nul"}, 8},
        {asset, {"--length-type=size_t", "--mutable"}, 8},
        {asset, {"--length-type=unsigned long long"}, 8},
        {asset, {"--bytes-per-line=1"}, 8},
        {asset, {"--bytes-per-line=7", "--line-prefix=\t.byte\t", "--line-end=lf"}, 8},
        {asset, {"--bytes-per-line=4096", "--value-prefix=0X"}, 8},
    };
    const struct {
        const char* compiler;
        const char* standard;
        const char* main;
    } languages[] = {{"gcc", "-std=c11", "main.c"}, {"g++", "-std=c++17", "main.cpp"}};
    for (const auto& example : cases) {
        testing::TemporaryDirectory directory;
        const auto has = [&](std::string_view option) {
            return std::find(example.options.begin(), example.options.end(), option) !=
                   example.options.end();
        };
        // Finds a value in either spelling: "--align=4096" gives 4096, and "--align" followed by
        // "0x10" gives 0x10. An option that was not given yields an empty text.
        const auto optionValue = [&](std::string_view option) -> std::string {
            for (std::size_t i = 0; i < example.options.size(); ++i) {
                const std::string& given = example.options[i];
                if (given.starts_with(std::string(option) + "=")) {
                    return given.substr(option.size() + 1);
                }
                if (given == option && i + 1 < example.options.size()) {
                    return example.options[i + 1];
                }
            }
            return {};
        };
        const bool isStatic = has("--static");
        const bool nul = has("--nul");
        const bool writes = has("--mutable");
        const std::string alignmentText = optionValue("--align");
        // Base 0 lets the prefix decide, so 0x10 is read as 16 and 4096 as decimal.
        const std::size_t alignment =
            alignmentText.empty() ? 0 : std::stoul(alignmentText, nullptr, 0);
        // An added zero counts as an element, so 1000 bytes give 1001. An empty source still gets
        // one element, and only one with --nul too, since the condition adds at most 1.
        const std::size_t elements = example.content.size() + (nul || example.content.empty());
        const std::string what =
            ::testing::PrintToString(example.options) + " of " + std::to_string(elements);

        const std::string source = directory.file("asset.bin");
        writeFile(source, example.content);
        const std::string listing = directory.file(std::string("asset.") + assembler.extension);
        std::vector<std::string> arguments = example.options;
        // Static symbols cannot be reached from another object, so no header is asked for.
        if (!isStatic) {
            arguments.insert(arguments.end(), {"--header", directory.file("asset.h")});
        }
        arguments.insert(arguments.end(), {"--asm=asset", source, listing});
        const testing::CliResult listed = runCli(arguments, directory);
        ASSERT_EQ(listed.exitCode, 0) << what << listed.err;

        const std::string log = directory.file("tool.log");
        const std::string object = directory.file("asset.o");
        std::vector<std::string> assemble = assembler.command;
        assemble.insert(assemble.end(), {"-o", object, listing});
        ASSERT_EQ(runProgram(assemble, log), 0) << what << readFile(log) << readFile(listing);
        // The log must be empty as well: a tool may succeed and still have printed something. It
        // is read before nm overwrites it.
        EXPECT_EQ(readFile(log), "") << what;

        ASSERT_EQ(runProgram({"nm", "-S", "--defined-only", object}, log), 0) << readFile(log);
        const std::string symbols = readFile(log);
        // Writable data is D and read-only data R; adding 32 makes the letter lowercase for local
        // symbols, so a static read-only array is expected as r.
        const char kind = static_cast<char>((writes ? 'D' : 'R') + (isStatic ? 'a' - 'A' : 0));
        const Symbol array = symbolOf(symbols, "asset");
        const Symbol count = symbolOf(symbols, "asset_len");
        EXPECT_EQ(array.size, elements) << what << symbols;
        EXPECT_EQ(array.kind, kind) << what << symbols;
        EXPECT_EQ(count.size, example.countWidth) << what << symbols;
        // Aligned as its type, where some processors require it and all read it quicker.
        EXPECT_EQ(count.address % example.countWidth, 0U) << what << symbols;
        EXPECT_EQ(count.kind, kind) << what << symbols;
        // Local symbols cannot be linked into a program, so the check ends with the object itself.
        if (isStatic) {
            continue;
        }

        // The same text is compiled as C and as C++, so the header's declarations must match the
        // object's symbol names in both languages.
        for (const auto& language : languages) {
            const std::string main = directory.file(language.main);
            writeFile(main, programText(elements, nul, alignment, writes));
            const std::string program = directory.file("program");
            ASSERT_EQ(
                runProgram({language.compiler, language.standard, "-Wall", "-Wextra", "-pedantic",
                            "-Werror", "-Wl,--fatal-warnings", "-o", program, main, object},
                           log),
                0)
                << what << language.compiler << readFile(log)
                << readFile(directory.file("asset.h"));
            const std::string out = directory.file("program.out");
            EXPECT_EQ(runProgram({program}, out), 0) << what << language.compiler;
            // The output has to match to the byte; an empty source leaves just the width and the
            // space.
            EXPECT_EQ(readFile(out), std::to_string(example.countWidth) + " " + example.content)
                << what << language.compiler;
        }
    }
}

// Names of test instances may hold only letters, digits and underscores and must be unique, which
// the last argument relies on. The commands ending in S also cover the C preprocessor, whose
// warnings count as errors too.
INSTANTIATE_TEST_SUITE_P(
    Assemblers, AssemblerCompile,
    ::testing::Values(Assembler{"as", {"as", "--fatal-warnings"}, "s"},
                      Assembler{"gcc", {"gcc", "-c", "-Wa,--fatal-warnings"}, "s"},
                      Assembler{"gcc_preprocessed", {"gcc", "-c", "-Wall", "-Werror"}, "S"},
                      Assembler{"clang", {"clang", "-c", "-Werror"}, "s"},
                      Assembler{"clang_preprocessed", {"clang", "-c", "-Wall", "-Werror"}, "S"}),
    [](const ::testing::TestParamInfo<Assembler>& assembler) { return assembler.param.name; });

} // namespace
} // namespace octavel
