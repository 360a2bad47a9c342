// Declarations from octavel-cli, as lists of values and as string literals, compiled as C and
// C++ with every warning an error, and run: the program must hand back exactly the source's
// bytes.
#include "conversion/format/array_names.h"
#include "support/cli_runner.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace octavel {
namespace {

using testing::readFile;
using testing::runCli;
using testing::runProgram;
using testing::writeFile;

// The parameter of both suites below. Two fields steer code by their spelling: a compiler name
// that starts with clang gets an extra warning flag, and extension is compared with "c" to tell C
// from C++, so it is written without a dot and must be exactly c for a C standard.
struct Language {
    const char* compiler;
    const char* standard;
    const char* extension;
    bool hasAlignment; // C11 and C++11 have alignas
};

// GoogleTest prints a parameter with this operator when it reports a test; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Language& language)
{
    return out << language.standard;
}

// The compiler with the language's standard and every warning an error; clang also checks that
// every variable seen by other files is declared for them.
std::vector<std::string> strictCompiler(const Language& language)
{
    // The command holds options alone. Callers append the output, the inputs and, where they want
    // an object file, -c.
    std::vector<std::string> command = {language.compiler, std::string("-std=") + language.standard,
                                        "-Wall",           "-Wextra",
                                        "-pedantic",       "-Werror"};
    // Compared by prefix, so clang++ matches too, while gcc and g++ do not.
    if (std::string_view(language.compiler).starts_with("clang")) {
        command.emplace_back("-Wmissing-variable-declarations");
    }
    return command;
}

// The other language of the same compilers.
Language otherLanguage(const Language& language)
{
    // Staying with the same family of compilers lets one driver link the objects of both
    // languages, even those built with -flto, whose contents gcc and clang do not share. The
    // standard is not kept on a round trip: gcc with c11 gives g++ with c++17, and that gives gcc
    // with c99.
    const bool clang = std::string_view(language.compiler).starts_with("clang");
    if (std::string_view(language.extension) == "c") {
        return {clang ? "clang++" : "g++", "c++17", "cpp", true};
    }
    return {clang ? "clang" : "gcc", "c99", "c", false};
}

// Writes the array's counted bytes and checks what the options promise beyond them: with `nul`,
// an uncounted 0 after the bytes. The text is included twice, as headers that include it each
// would, and counts once.
std::string programText(bool nul, std::size_t alignment)
{
    // The exit code of the generated main tells which check failed: 3 for the size, 4 for the
    // alignment, 5 for a short write, and 0 if all held.
    std::string text = "#include <stdio.h>\n#include \"asset.h\"\n#include \"asset.h\"\n";
    text += "int main(void)\n{\n";
    // With the extra 0, 1000 bytes make sizeof 1001 while asset_len stays 1000. Without it the two
    // are equal except for an empty source: neither language has arrays of length zero, so the
    // array has one element and asset_len is 0.
    text += nul ? "    if (sizeof asset != asset_len + 1 || asset[asset_len] != 0) return 3;\n"
                : "    if (sizeof asset != (asset_len > 0 ? asset_len : 1)) return 3;\n";
    // An alignment of 0 means that nothing is checked, which also keeps a remainder by zero out of
    // the generated program.
    if (alignment > 0) {
        text += "    if ((size_t)(const void*)asset % " + std::to_string(alignment) +
                " != 0) return 4;\n";
    }
    // The bytes go out raw, so the test can compare the output with the source. An empty source
    // works as well: fwrite returns 0, which equals asset_len. The casts are there because
    // --length-type changes the type of asset_len from case to case.
    text +=
        "    return fwrite(asset, 1, (size_t)asset_len, stdout) == (size_t)asset_len ? 0 : 5;\n";
    text += "}\n";
    return text;
}

// Holds no state; it only gives the two TEST_P bodies below a common list of languages.
class CArrayCompile : public ::testing::TestWithParam<Language> {};

TEST_P(CArrayCompile, CompilesWithoutWarningsAndHoldsTheSourceBytes)
{
    const Language& language = GetParam();
    // The seed is fixed, so each run tests the same bytes and a failure can be repeated.
    std::mt19937 generator(5);
    // The generator is captured by reference, so each call continues its sequence: large depends
    // on asset having been drawn first, and swapping the two would change the contents of both.
    const auto randomBytes = [&](std::size_t count) {
        std::string bytes(count, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(generator());
        }
        return bytes;
    };
    const std::string asset = randomBytes(1000);
    // Longer than the 4095 characters a literal may have in C before -pedantic warns.
    const std::string large = randomBytes(70000);
    // Counted with an int, as an unsigned char would wrap from 255 to 0 and the loop would not
    // end.
    std::string everyValue;
    for (int value = 0; value < 256; ++value) {
        everyValue += static_cast<char>(value);
    }
    // What breaks naive escaping: a 0, quote, backslash and line ends raw; trigraphs in strict
    // ISO C; a digit that joins a short octal escape, a hex digit one after \x; and a trigraph
    // across the boundary of two lines' literals, after byte 63.
    using namespace std::string_literals;
    // The s suffix keeps the 0 bytes, at which a plain literal would end. Pieces such as "\x01"
    // and "23" stand apart because this file's own compiler would otherwise read one long hex
    // escape. The pieces before the last trigraph add up to 39 + 1 + 1 + 1 + 2 + 1 + 2 + 1 + 1 + 4
    // + 4 + 6 = 63 bytes, which puts it at offsets 63 to 65. Changing the length of an earlier
    // piece moves it off the boundary.
    const std::string awkward =
        "\0\"\\\r\n\r\n\?\?=\?\?/\?\?'\?\?(\?\?)\?\?!\?\?<\?\?>\?\?-\?\?\?=\?"s + "\0"s + "7" +
        "\x01" + "23" + "\x7f" + "Fe" + "\xff" + "a" + "\\x41" + "\\101" + std::string(6, 'z') +
        "\?\?/\"\n\\" + std::string(100, '?');
    const std::string values = "--c-array=asset";
    const std::string literals = "--c-string=asset";
    const struct {
        std::string content;
        std::string form;
        std::vector<std::string> options;
        // Differs from content where the options cut the source: --offset=10 with --length=20
        // leaves bytes 10 to 29 of the 1000.
        std::string listed; // the bytes the array must hold
        // Describes the array that is expected, not the options: it is set for every literal row,
        // including those without --nul.
        bool nul;
        std::size_t alignment;
        // Set for exactly the rows with --static. Both files then hold a definition of asset, and
        // with external linkage the linker would find the name defined twice.
        bool twoFiles; // included by a second file of the program too
    } cases[] = {
        {asset, values, {}, asset, false, 0, false},
        {asset,
         values,
         {"--static", "--line-end=lf", "--bytes-per-line=8", "--line-prefix=\t"},
         asset,
         false,
         0,
         true},
        {asset,
         values,
         {"--align=4096", "--nul", "--bytes-per-line=32", "--line-suffix=,"},
         asset,
         true,
         4096,
         false},
        {asset,
         values,
         {"--offset=10", "--length=20", "--align=0x10", "--static"},
         asset.substr(10, 20),
         false,
         16,
         true},
        {"", values, {}, "", false, 0, false},
        {"", values, {"--nul", "--static"}, "", true, 0, true},
        {"text", values, {"--nul"}, "text", true, 0, false},
        // The literal's own 0 follows the bytes whether --nul is given or not.
        {awkward, literals, {}, awkward, true, 0, false},
        {awkward, literals, {"--line-end=lf", "--static"}, awkward, true, 0, true},
        {everyValue, literals, {"--nul"}, everyValue, true, 0, false},
        {large, literals, {"--align=4096"}, large, true, 4096, false},
        {large,
         literals,
         {"--offset=3", "--length=5000", "--static", "--nul"},
         large.substr(3, 5000),
         true,
         0,
         true},
        {"", literals, {}, "", true, 0, false},
        {"", literals, {"--nul", "--static", "--align=8"}, "", true, 8, true},
        {asset, values, {"--mutable", "--length-type=unsigned int"}, asset, false, 0, false},
        {asset, values, {"--length-type", "unsigned long", "--static"}, asset, false, 0, true},
        {awkward, literals, {"--mutable", "--length-type=size_t"}, awkward, true, 0, false},
        {"", literals, {"--length-type=size_t", "--static", "--nul"}, "", true, 0, true},
        {asset, values, {"--static", "--mutable", "--align=64"}, asset, false, 64, true},
        {awkward, literals, {"--static", "--mutable"}, awkward, true, 0, true},
    };
    for (const auto& example : cases) {
        // Made anew for each case, so that a header or program of the case before cannot be
        // mistaken for this one's.
        testing::TemporaryDirectory directory;
        const std::string source = directory.file("asset.bin");
        writeFile(source, example.content);
        std::vector<std::string> arguments = example.options;
        arguments.insert(arguments.end(), {example.form, source, directory.file("asset.h")});
        const testing::CliResult listed = runCli(arguments, directory);
        // An ASSERT, because the compile step needs the header; a failure here ends the test and
        // the remaining cases are not run.
        ASSERT_EQ(listed.exitCode, 0) << listed.err;

        // The --align option is passed in every language, but a C99 compiler is not asked to
        // honour it. There the run-time check is dropped, while the declaration still has to
        // compile without a warning.
        const std::size_t checkedAlignment = language.hasAlignment ? example.alignment : 0;
        const std::string main = directory.file(std::string("main.") + language.extension);
        writeFile(main, programText(example.nul, checkedAlignment));
        std::vector<std::string> compile = strictCompiler(language);
        compile.insert(compile.end(), {"-o", directory.file("program"), main});
        if (example.twoFiles) {
            const std::string second = directory.file(std::string("second.") + language.extension);
            // This file uses asset but not asset_len, so under --static a length that its includer
            // does not read must not draw a warning either. The function is not called: compiling
            // and linking the file is the whole check.
            writeFile(second, "#include \"asset.h\"\n"
                              "unsigned long long second_size(void);\n"
                              "unsigned long long second_size(void) { return sizeof asset; }\n");
            compile.push_back(second);
        }
        // The second argument of runProgram names the file that receives the program's output,
        // here the compiler's messages and further down the array's bytes.
        const std::string log = directory.file("compiler.log");
        ASSERT_EQ(runProgram(compile, log), 0) << readFile(log) << "\n--- asset.h ---\n"
                                               << readFile(directory.file("asset.h"));

        const std::string out = directory.file("program.out");
        // Neither check stops the test, so a failure shows both the exit code, which programText
        // gives a meaning, and the bytes that came out.
        EXPECT_EQ(runProgram({directory.file("program")}, out), 0);
        EXPECT_EQ(readFile(out), example.listed);
    }
}

// How a program's other files reach the array that a file of its own defines.
enum class Use {
    OwnDeclarations, // declared by hand, in C or in extern "C" for C++, as for xxd -i
    Header,          // the header of --header
    HeaderTwice,     // that header, also included first by the definition's own file
};

// The definition compiled on its own, in this language or the other, and used from this one:
// both names link, the header's size is sizeof NAME, and --mutable lets the program write.
TEST_P(CArrayCompile, LinksFromOtherFilesInEitherLanguage)
{
    // Here the definition and main become separate objects that are linked afterwards, so linkage
    // counts: a const variable at namespace scope is internal in C++ unless it is declared extern,
    // and main would then not find it.
    const Language& language = GetParam();
    std::mt19937 generator(9);
    std::string asset(1000, '\0');
    for (char& c : asset) {
        c = static_cast<char>(generator());
    }
    const std::string values = "--c-array=asset";
    const std::string literals = "--c-string=asset";
    // Neither variable is const and the length is an unsigned int, so the rows that use these
    // declarations pass --mutable and an unsigned int length type. The declarations must change
    // together with those options, or the two files would disagree about the types.
    const std::string likeXxd = "extern unsigned char asset[];\nextern unsigned int asset_len;\n";
    const struct {
        std::string content;
        std::string form;
        std::vector<std::string> options;
        Use use;
        // Written to match the options of the row. The row without options spells out the types
        // expected by default: const for both, and unsigned long long for the length.
        std::string declarations; // for OwnDeclarations
        bool definedInTheOtherLanguage;
        // Adds -flto and -O2 to all three commands, so the link step sees the types and uses of
        // both files together.
        bool optimizedAcrossFiles;
        // What the header must say: 1000 for the plain bytes, 1001 with a 0 after them, and 1 for
        // an empty source in either form. It is not looked at for OwnDeclarations, where asset[]
        // is an incomplete type and sizeof would not compile.
        std::size_t size; // sizeof asset
    } cases[] = {
        {asset,
         values,
         {"--mutable", "--length-type", "unsigned int"},
         Use::OwnDeclarations,
         likeXxd,
         false,
         false,
         1000},
        {asset,
         values,
         {"--mutable", "--length-type=unsigned int"},
         Use::OwnDeclarations,
         likeXxd,
         true,
         false,
         1000},
        {asset,
         literals,
         {"--mutable", "--length-type=unsigned int"},
         Use::OwnDeclarations,
         likeXxd,
         true,
         true,
         1001},
        {asset,
         values,
         {},
         Use::OwnDeclarations,
         "extern const unsigned char asset[];\nextern const unsigned long long asset_len;\n",
         true,
         false,
         1000},
        {asset, values, {}, Use::Header, "", true, false, 1000},
        {asset,
         values,
         {"--nul", "--length-type=unsigned long"},
         Use::HeaderTwice,
         "",
         true,
         true,
         1001},
        {asset, values, {"--align=64", "--mutable"}, Use::Header, "", false, true, 1000},
        {asset, literals, {"--nul", "--length-type=size_t"}, Use::Header, "", true, false, 1001},
        {asset, literals, {"--mutable"}, Use::HeaderTwice, "", false, true, 1001},
        {"", values, {"--length-type=size_t"}, Use::HeaderTwice, "", true, true, 1},
        {"", literals, {}, Use::Header, "", false, false, 1},
    };
    for (const auto& example : cases) {
        testing::TemporaryDirectory directory;
        const std::string source = directory.file("asset.bin");
        writeFile(source, example.content);
        const Language defining =
            example.definedInTheOtherLanguage ? otherLanguage(language) : language;
        const std::string definition = directory.file(std::string("asset.") + defining.extension);
        // For HeaderTwice the listing goes to a file of its own, and the definition is a small
        // source that includes it. Otherwise the listing is itself the asset.c or asset.cpp that
        // gets compiled.
        const std::string listingName =
            example.use == Use::HeaderTwice ? directory.file("asset_bytes.h") : definition;
        std::vector<std::string> arguments = example.options;
        if (example.use != Use::OwnDeclarations) {
            arguments.insert(arguments.end(), {"--header", directory.file("asset.h")});
        }
        arguments.insert(arguments.end(), {example.form, source, listingName});
        const testing::CliResult listed = runCli(arguments, directory);
        ASSERT_EQ(listed.exitCode, 0) << listed.err;
        // With the header first, one compiler sees declaration and definition together and refuses
        // them if their types differ.
        if (example.use == Use::HeaderTwice) {
            writeFile(definition, "#include \"asset.h\"\n#include \"asset_bytes.h\"\n");
        }

        const bool writes = std::find(example.options.begin(), example.options.end(),
                                      "--mutable") != example.options.end();
        std::string program = "#include <stdio.h>\n";
        // The guards let the same text serve C, which has no extern "C", and C++, which needs it
        // here to match how the definition's names are linked.
        if (example.use == Use::OwnDeclarations) {
            program += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n" + example.declarations +
                       "#ifdef __cplusplus\n}\n#endif\n";
        } else {
            program += "#include \"asset.h\"\n#include \"asset.h\"\n";
        }
        program += "int main(void)\n{\n";
        if (example.use != Use::OwnDeclarations) {
            program += "    if (sizeof asset != " + std::to_string(example.size) + ") return 3;\n";
        }
        // Assigning to a const array would not compile, so this proves that --mutable works. The
        // two steps cancel out and leave the output equal to the source, even at the edge: 255 + 1
        // is cut to 0, and 0 - 1 to 255 again.
        if (writes) {
            program += "    asset[0] = (unsigned char)(asset[0] + 1);\n"
                       "    asset[0] = (unsigned char)(asset[0] - 1);\n";
        }
        program += "    return fwrite(asset, 1, (size_t)asset_len, stdout) == (size_t)asset_len ? "
                   "0 : 5;\n}\n";
        const std::string main = directory.file(std::string("main.") + language.extension);
        writeFile(main, program);

        const std::vector<std::string> optimized = {"-flto", "-O2"};
        const std::string log = directory.file("compiler.log");
        // Takes the command by value and so adds the flags to its own copy. They go to the link as
        // well as to the compile steps, since -flto does its work across files when linking.
        const auto build = [&](std::vector<std::string> command) {
            if (example.optimizedAcrossFiles) {
                command.insert(command.end(), optimized.begin(), optimized.end());
            }
            return runProgram(command, log);
        };
        std::vector<std::string> compileDefinition = strictCompiler(defining);
        compileDefinition.insert(compileDefinition.end(),
                                 {"-c", "-o", directory.file("asset.o"), definition});
        std::vector<std::string> compileMain = strictCompiler(language);
        compileMain.insert(compileMain.end(), {"-c", "-o", directory.file("main.o"), main});
        // The C++ driver links either language's objects.
        const Language cxx =
            language.extension == std::string_view("c") ? otherLanguage(language) : language;
        // The warning flags matter to the compile steps, but -Werror is repeated here so that a
        // type mismatch reported while linking with -flto fails the build instead of only being
        // printed.
        std::vector<std::string> link = {cxx.compiler,
                                         "-Werror",
                                         "-o",
                                         directory.file("program"),
                                         directory.file("main.o"),
                                         directory.file("asset.o")};
        const std::string texts = "\n--- " + listingName + " ---\n" + readFile(listingName);
        // The order is fixed, as the link needs both objects. Each step stops the test on failure,
        // and the log is read for the message only then, after the step has run.
        ASSERT_EQ(build(compileDefinition), 0) << readFile(log) << texts;
        ASSERT_EQ(build(compileMain), 0) << readFile(log) << texts;
        ASSERT_EQ(build(link), 0) << readFile(log) << texts;

        const std::string out = directory.file("program.out");
        EXPECT_EQ(runProgram({directory.file("program")}, out), 0) << texts;
        // Compared with the whole content, because no row of this table uses --offset or --length.
        EXPECT_EQ(readFile(out), example.content);
    }
}

// Runs both tests above for each language listed. The lambda at the end names the instances.
INSTANTIATE_TEST_SUITE_P(
    Standards, CArrayCompile,
    ::testing::Values(Language{"gcc", "c99", "c", false}, Language{"gcc", "c11", "c", true},
                      Language{"gcc", "c2x", "c", true}, Language{"g++", "c++11", "cpp", true},
                      Language{"g++", "c++17", "cpp", true}, Language{"g++", "c++20", "cpp", true},
                      Language{"clang", "c99", "c", false}, Language{"clang", "c11", "c", true},
                      Language{"clang", "c2x", "c", true},
                      Language{"clang++", "c++11", "cpp", true},
                      Language{"clang++", "c++17", "cpp", true},
                      Language{"clang++", "c++20", "cpp", true}),
    [](const ::testing::TestParamInfo<Language>& standard) {
        // GoogleTest wants unique names made of letters, digits and underscores. The prefix keeps
        // clang's c99 apart from gcc's, and each plus sign becomes an x: c++17 turns into cxx17,
        // and clang++ with c++20 into clang_cxx20.
        std::string name = standard.param.standard;
        if (std::string_view(standard.param.compiler).starts_with("clang")) {
            name = "clang_" + name;
        }
        for (char& c : name) {
            c = c == '+' ? 'x' : c;
        }
        return name;
    });

// A fixture of its own, without state, because these names are tried with another list of
// languages that includes the GNU modes.
class DerivedNameCompile : public ::testing::TestWithParam<Language> {};

// Arrays named after awkward files, all in one program that includes the C library's most
// common headers first, in the GNU modes too, where those declare the most. Names that come to
// nothing all become the same one, so one of them stands for all.
TEST_P(DerivedNameCompile, NamesOfAwkwardFilesCompileNextToTheCLibrary)
{
    const Language& language = GetParam();
    // Each entry is created as a real file in one directory, so none may contain a slash or occur
    // twice. NDEBUG is among them because the compile command defines it as a macro, which would
    // replace an array of that very name.
    const std::string fileNames[] = {
        "fav icon ünïcødé €.png",
        "a  b.bin",
        "3d.bin",
        "int",
        "class",
        "stdin",
        "errno",
        "main",
        "_Foo",
        "NULL",
        "assert",
        "EOF",
        "size.t",
        "index",
        "random",
        "std",
        "linux",
        "...",
        "trailing_",
        "memcpy.",
        "strlen",
        ".init",
        "_start",
        "stat",
        "open",
        "end",
        "_exit",
        "gets",
        "lerp",
        "_tolower",
        "NDEBUG",
    };
    testing::TemporaryDirectory directory;
    std::string program =
        "#include <stdio.h>\n#include <stdlib.h>\n#include <errno.h>\n#include <string.h>\n"
        "#include <math.h>\n#include <fcntl.h>\n#include <unistd.h>\n#include <sys/stat.h>\n";
    std::string checks;
    // The headers are numbered, so the include lines stay plain whatever the source is called. The
    // two forms alternate: int, at index 3, is listed as a literal and class, at index 4, as
    // values. A new entry in the middle swaps the form of those after it.
    for (std::size_t i = 0; i < std::size(fileNames); ++i) {
        const std::string source = directory.file(fileNames[i]);
        writeFile(source, "MZ");
        const std::string header = "asset" + std::to_string(i) + ".h";
        const testing::CliResult listed = runCli(
            {i % 2 == 0 ? "--c-array" : "--c-string", source, directory.file(header)}, directory);
        ASSERT_EQ(listed.exitCode, 0) << fileNames[i] << ": " << listed.err;
        program += "#include \"" + header + "\"\n";
        // The tool is given no name, so it derives one itself. The program compiles only if that
        // is the name computed here.
        const std::string name = defaultArrayName(source);
        // For the file int this gives "if (int_data_len != 2 || int_data[0] != 'M' || int_data[1]
        // != 'Z') return 1;", so both the array's name and the length's must be usable next to the
        // library's.
        checks.append("    if (").append(name).append("_len != 2 || ").append(name);
        checks.append("[0] != 'M' || ").append(name).append("[1] != 'Z') return 1;\n");
    }
    // The C library's own stat, which an array of that name would stand in for.
    program += "int main(void)\n{\n" + checks +
               "    struct stat status;\n    return stat(\"/\", &status);\n}\n";
    const std::string main = directory.file(std::string("main.") + language.extension);
    writeFile(main, program);
    const std::string log = directory.file("compiler.log");
    // NDEBUG as release builds define it.
    ASSERT_EQ(
        runProgram({language.compiler, std::string("-std=") + language.standard, "-Wall", "-Wextra",
                    "-pedantic", "-Werror", "-DNDEBUG", "-o", directory.file("program"), main},
                   log),
        0)
        << readFile(log);
    // The generated main ends with the result of stat for the root directory, which is 0 on
    // success; a wrong length or byte returns 1 before that.
    EXPECT_EQ(runProgram({directory.file("program")}, directory.file("program.out")), 0);
}

// The GNU modes count for names like linux, which gcc on that platform predefines as a macro there
// but not in strict ISO modes. No compiler prefix is needed, as the standards in this list are all
// different.
INSTANTIATE_TEST_SUITE_P(Standards, DerivedNameCompile,
                         ::testing::Values(Language{"gcc", "c99", "c", false},
                                           Language{"gcc", "gnu17", "c", true},
                                           Language{"gcc", "gnu2x", "c", true},
                                           Language{"g++", "c++11", "cpp", true},
                                           Language{"g++", "gnu++20", "cpp", true}),
                         [](const ::testing::TestParamInfo<Language>& standard) {
                             std::string name = standard.param.standard;
                             for (char& c : name) {
                                 c = c == '+' ? 'x' : c;
                             }
                             return name;
                         });

} // namespace
} // namespace octavel

namespace octavel {
namespace {

// The long-literal warning is silenced for the declaration alone: a long literal of the
// includer's own, after it, is still warned about.
TEST(CStringDeclaration, LeavesTheLongLiteralWarningOnForTheIncluder)
{
    testing::TemporaryDirectory directory;
    writeFile(directory.file("asset.bin"), "bytes");
    ASSERT_EQ(runCli({"--c-string=asset", directory.file("asset.bin"), directory.file("asset.h")},
                     directory)
                  .exitCode,
              0);
    const std::string main = directory.file("main.c");
    // C99 obliges a compiler to take literals of 4095 characters, so 5000 draws the warning under
    // -pedantic, and -Werror turns it into an error. The asset itself has just 5 bytes.
    writeFile(main, "#include \"asset.h\"\nconst char own[] = \"" + std::string(5000, 'x') +
                        "\";\nint main(void) { return (int)(sizeof own + asset_len); }\n");
    const std::string log = directory.file("compiler.log");
    EXPECT_NE(runProgram({"gcc", "-std=c99", "-pedantic", "-Werror", "-c", "-o",
                          directory.file("main.o"), main},
                         log),
              0);
    // A failed compile could have another cause; the warning's name in the log shows that it was
    // this one.
    EXPECT_NE(readFile(log).find("overlength-strings"), std::string::npos) << readFile(log);
}

// MSVC keeps __cplusplus at 199711L without /Zc:__cplusplus: the alignment follows _MSVC_LANG,
// as a preprocessor that gives both so sees it.
TEST(CArrayAlignment, FollowsTheStandardThatMsvcNames)
{
    testing::TemporaryDirectory directory;
    writeFile(directory.file("asset.bin"), "bytes");
    ASSERT_EQ(runCli({"--c-array=asset", "--align=64", directory.file("asset.bin"),
                      directory.file("asset.h")},
                     directory)
                  .exitCode,
              0);
    // Compiled as C++98, __cplusplus is 199711L in both rows, so the value given for _MSVC_LANG
    // alone decides whether the alignment appears.
    const struct {
        const char* standard;
        bool aligned;
    } cases[] = {{"-D_MSVC_LANG=201402L", true}, {"-D_MSVC_LANG=199711L", false}};
    for (const auto& example : cases) {
        const std::string out = directory.file("preprocessed");
        // With -E the compiler stops after preprocessing. That matters because C++98 has no
        // alignas, so compiling the first row's result would fail.
        ASSERT_EQ(runProgram({"g++", "-x", "c++", "-std=c++98", example.standard, "-E", "-P",
                              directory.file("asset.h")},
                             out),
                  0)
            << readFile(out);
        EXPECT_EQ(readFile(out).find("alignas(64)") != std::string::npos, example.aligned)
            << example.standard;
    }
}

// A file may include a text or its header twice, and both; a second text of the same name but
// another size fails to compile instead of vanishing behind the first one's guard.
TEST(CArrayGuard, TakesATextTwiceButNoOtherOfTheSameNameAndAnotherSize)
{
    testing::TemporaryDirectory directory;
    writeFile(directory.file("two.bin"), "MZ");
    writeFile(directory.file("three.bin"), "MZ\x90");
    for (const std::string size : {"two", "three"}) {
        const std::string source = directory.file(size + ".bin");
        // Every listing names its array asset and both sources start with the same two bytes, so
        // what sets the files of two and three apart is the size, 2 against 3.
        const std::vector<std::vector<std::string>> listings = {
            {"--c-array=asset", "--header", directory.file(size + "_header.h"), source,
             directory.file(size + ".h")},
            {"--c-array=asset", "--static", source, directory.file(size + "_static.h")},
            {"--c-string=asset", source, directory.file(size + "_string.h")},
        };
        for (const std::vector<std::string>& arguments : listings) {
            ASSERT_EQ(runCli(arguments, directory).exitCode, 0);
        }
    }
    // The rows that must fail mix header and text in both orders, since either may be the first to
    // set the guard that the other one meets.
    const struct {
        std::vector<std::string> included;
        bool compiles;
    } cases[] = {
        {{"two.h", "two.h"}, true},
        {{"two_header.h", "two.h", "two_header.h", "two.h"}, true},
        {{"two_static.h", "two_static.h"}, true},
        {{"two.h", "three.h"}, false},
        {{"two_header.h", "three_header.h"}, false},
        {{"three_header.h", "two.h"}, false},
        {{"two_header.h", "three.h"}, false},
        {{"two.h", "three_header.h"}, false},
        {{"two_static.h", "three_static.h"}, false},
        {{"two_string.h", "three_string.h"}, false},
    };
    const Language languages[] = {{"gcc", "c99", "c", false},
                                  {"g++", "c++11", "cpp", true},
                                  {"clang", "c11", "c", true},
                                  {"clang++", "c++20", "cpp", true}};
    for (const Language& language : languages) {
        for (const auto& example : cases) {
            std::string program;
            for (const std::string& header : example.included) {
                program += "#include \"" + header + "\"\n";
            }
            // Compiled with -c and not run, so the compiler's verdict is all that counts. Reading
            // asset[0] needs a declaration in sight, so the rows that must compile also show that
            // the first inclusion was not skipped.
            program += "int main(void) { return asset[0] - 'M'; }\n";
            const std::string main = directory.file(std::string("main.") + language.extension);
            writeFile(main, program);
            std::vector<std::string> compile = strictCompiler(language);
            compile.insert(compile.end(), {"-c", "-o", directory.file("main.o"), main});
            const std::string log = directory.file("compiler.log");
            const int status = runProgram(compile, log);
            EXPECT_EQ(status == 0, example.compiles)
                << language.compiler << ": " << program << readFile(log);
            // The message has to mention the array, so that a failure unrelated to it does not
            // pass for the expected one.
            if (!example.compiles) {
                EXPECT_NE(readFile(log).find("asset"), std::string::npos) << readFile(log);
            }
        }
    }
}

} // namespace
} // namespace octavel
