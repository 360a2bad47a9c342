// octavel-cli --resources: a bundle's table of many files, its header, and what it refuses.
#include "conversion/base/messages.h"
#include "conversion/format/resource_table.h"
#include "conversion/os/source_file.h"
#include "support/cli_runner.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace octavel {
namespace {

using testing::readFile;
using testing::runCli;
using testing::runProgram;
using testing::writeFile;

class CliResources : public ::testing::Test {
protected:
    // The files given, each with its definition and header listed as the table expects them,
    // in either form.
    void writeDefinitions(const std::vector<std::string>& files)
    {
        for (std::size_t index = 0; index < files.size(); ++index) {
            const std::string name = resourceArrayName("bundle", index);
            std::vector<std::string> arguments = {"--c-string=" + name};
            if (index % 2 == 1) {
                arguments = {"--c-array=" + name, "--nul"};
            }
            arguments.insert(arguments.end(),
                             {"--header=" + directory.file(name + ".h"), "--line-end=lf",
                              files[index], directory.file(name + ".c")});
            const testing::CliResult listed = runCli(arguments, directory);
            ASSERT_EQ(listed.exitCode, 0) << listed.err;
        }
    }

    testing::TemporaryDirectory directory;
    std::string assets = directory.file("assets");
    std::string table = directory.file("table.c");
    std::string header = directory.file("bundle.h");
};

// Each path as the program finds it: the path, its size and its bytes, as C and C++ compile the
// table with every warning an error, trigraphs read where ISO C reads them.
TEST_F(CliResources, FindsEveryPathWithItsSizeAndBytes)
{
    using namespace std::string_literals;
    const struct {
        std::string path;
        std::string content;
    } files[] = {
        {R"(quote"back\slash)", "a"},
        {R"(??=trigraph ??/ ??')", "bc"},
        {"x*/y.txt", "comment end"},
        {"line\nbreak\ttab", "\0\n"s},
        {"Gr\xC3\xBC\xC3\x9F"
         "e/caf\xC3\xA9 7.txt",
         "\xFF\x00\x7F"s},
        {"empty", ""},
        {"nested/deeper/one", "1"},
    };
    std::vector<std::string> names;
    std::string expected;
    std::vector<std::pair<std::string, std::string>> sorted;
    for (const auto& file : files) {
        const std::filesystem::path path = std::filesystem::path(assets) / file.path;
        std::filesystem::create_directories(path.parent_path());
        writeFile(path.string(), file.content);
        names.push_back(path.string());
        sorted.emplace_back(file.path, file.content);
    }
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [path, content] : sorted) {
        expected.append(path).append(1, '\0').append(std::to_string(content.size()));
        expected.append(1, '\0').append(content);
    }
    writeDefinitions(names);
    // Changed after its definition was listed, as by a copy that kept an older time: the table
    // holds the size of the bytes compiled, not of the file.
    writeFile(assets + "/nested/deeper/one", "grown since");
    std::vector<std::string> arguments = {
        "--resources=bundle", "--base", assets, "--header", header, "--line-end=lf", table};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const testing::CliResult written = runCli(arguments, directory);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // A second bundle in the program, which holds no file.
    const testing::CliResult none =
        runCli({"--resources=none", "--header", directory.file("none.h"), directory.file("none.c")},
               directory);
    ASSERT_EQ(none.exitCode, 0) << none.err;

    const std::string main = directory.file("main.c");
    writeFile(main, R"(#include "bundle.h"
#include "none.h"
#include "bundle.h"
#include <stdio.h>
int main(void)
{
    unsigned long long index;
    for (index = 0; index < bundle_count; ++index) {
        const struct octavel_resource *resource = &bundle_resources[index];
        if (bundle_find(resource->path) != resource) {
            return 3;
        }
        printf("%s%c%llu%c", resource->path, 0, resource->size, 0);
        fwrite(resource->data, 1, (size_t)resource->size, stdout);
    }
    if (none_count != 0 || none_find("") != NULL) {
        return 4;
    }
    return bundle_find("absent") == NULL && bundle_find("nested") == NULL ? 0 : 5;
}
)");
    const std::string out = directory.file("out");
    const std::string program = directory.file("program");
    const struct {
        const char* compiler;
        const char* standard;
        std::vector<std::string> strictest;
    } languages[] = {
        {"gcc",
         "-std=c99",
         {"-Wmissing-prototypes", "-Wstrict-prototypes", "-O2", "-Wsuggest-attribute=pure"}},
        {"g++",
         "-std=c++11",
         {"-Wold-style-cast", "-Wzero-as-null-pointer-constant", "-O2",
          "-Wsuggest-attribute=pure"}},
    };
    for (const auto& language : languages) {
        // The tables alone under the strictest warnings, which the programs' own text need not
        // meet.
        std::vector<std::string> linked = {language.compiler, language.standard, main};
        for (const std::string& source : {table, directory.file("none.c")}) {
            std::vector<std::string> compile = {language.compiler,
                                                language.standard,
                                                "-Wall",
                                                "-Wextra",
                                                "-pedantic",
                                                "-Werror",
                                                "-Wconversion",
                                                "-Wsign-conversion",
                                                "-Wshadow",
                                                "-c",
                                                source,
                                                "-o",
                                                source + ".o"};
            compile.insert(compile.end(), language.strictest.begin(), language.strictest.end());
            ASSERT_EQ(runProgram(compile, out), 0) << language.standard << ": " << readFile(out);
            linked.push_back(source + ".o");
        }
        for (std::size_t index = 0; index < names.size(); ++index) {
            linked.push_back(directory.file("bundle_" + std::to_string(index) + ".c"));
        }
        linked.insert(linked.end(), {"-o", program});
        ASSERT_EQ(runProgram(linked, out), 0) << language.standard << ": " << readFile(out);
        ASSERT_EQ(runProgram({program}, out), 0) << language.standard;
        EXPECT_EQ(readFile(out), expected) << language.standard;
    }
}

// The table's entries sorted by path, each naming the definition of its place among the FILEs,
// those of each LIST in turn after those given; lines end in CR LF unless told otherwise.
TEST_F(CliResources, NumbersTheFilesInTheOrderGiven)
{
    std::filesystem::create_directories(assets + "/img");
    writeFile(assets + "/zebra.txt", "zz");
    writeFile(assets + "/img/logo.png", "PNG");
    // A CR that ends no line belongs to the name.
    const std::string alpha = assets + "/al\rpha";
    writeFile(alpha, "");
    const std::string list = directory.file("list");
    writeFile(list, assets + "/img/logo.png\n\n" + alpha);
    // As written on Windows, with an empty line too.
    const std::string windowsList = directory.file("windows list");
    writeFile(windowsList, assets + "/img/logo.png\r\n\r\n");
    const std::string alphaList = directory.file("alpha list");
    writeFile(alphaList, alpha + "\n");
    const std::vector<ResourceEntry> entries = {
        {"al\rpha", 2}, {"img/logo.png", 1}, {"zebra.txt", 0}};
    const struct {
        std::vector<std::string> arguments;
        std::string input;
    } cases[] = {
        {{"--files-from", list, table, assets + "/zebra.txt"}, "/dev/null"},
        {{"--files-from=-", table, assets + "/zebra.txt"}, list},
        // The same ID and folder again are no mistake.
        {{"--files-from", windowsList, "--files-from=-", "--resources=ui", "--base", assets, table,
          assets + "/zebra.txt"},
         alphaList},
    };
    for (const auto& example : cases) {
        std::vector<std::string> arguments = {"--resources=ui", "--base=" + assets,
                                              "--header=" + header};
        arguments.insert(arguments.end(), example.arguments.begin(), example.arguments.end());
        const testing::CliResult written = runCli(arguments, directory, example.input);
        EXPECT_EQ(written.exitCode, 0) << written.err;
        EXPECT_EQ(readFile(table), resourceTable("ui", entries, "\r\n"));
        EXPECT_EQ(readFile(header), resourceHeader("ui", "\r\n"));
    }
    // A relative folder is taken from the current one, and holds absolute names as it would
    // relative ones; the table may go to standard output.
    const testing::CliResult piped =
        runCli({"--resources=ui", "--base", std::filesystem::relative(assets).string(),
                "--line-end", "lf", "-", assets + "/img/logo.png"},
               directory);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out,
              resourceTable("ui", std::vector<ResourceEntry>{{"img/logo.png", 0}}, "\n"));
}

// Run in x/y: DIR and ASSET alike start from there, relative or absolute, and ".." in DIR leads
// out of the current folder as it does in an ASSET.
TEST_F(CliResources, TakesRelativeNamesFromTheCurrentFolder)
{
    const std::filesystem::path root = std::filesystem::canonical(directory.path());
    const std::string x = (root / "x").string();
    const std::string y = (root / "x" / "y").string();
    std::filesystem::create_directories(y);
    std::filesystem::create_directories(root / "x" / "z");
    writeFile(y + "/a.txt", "a");
    const struct {
        std::string base;
        std::string asset;
        std::string path; // refused as outside DIR where empty
    } cases[] = {
        {"..", "a.txt", "y/a.txt"},      {"..", "../y/a.txt", "y/a.txt"},
        {"..", y + "/a.txt", "y/a.txt"}, {"../", "../../x/y/a.txt", "y/a.txt"},
        {".", "../y/a.txt", "a.txt"},    {"../z/../y", "./a.txt", "a.txt"},
        {x, "a.txt", "y/a.txt"},         {x + "/z/..", "../y/a.txt", "y/a.txt"},
        {"../z", "a.txt", ""},           {"../z", "../y/a.txt", ""},
        {"../z", y + "/a.txt", ""},      {x + "/z", "a.txt", ""},
        {"../..", "a.txt", "x/y/a.txt"},
    };
    // In a folder reached through a link, as the shell names it in $PWD.
    std::filesystem::create_directory_symlink(y, root / "link");
    const std::string link = (root / "link").string();
    const struct {
        std::string base;
        std::string asset;
        std::string path;
    } linked[] = {{link, "a.txt", "a.txt"},
                  {".", link + "/a.txt", "a.txt"},
                  {"..", "../link/a.txt", "link/a.txt"}};
    for (const auto& example : linked) {
        const testing::CliResult result =
            runCli({"--resources=ui", "--base", example.base, "--line-end=lf", "-", example.asset},
                   directory, testing::CliSetup{.folder = link});
        EXPECT_EQ(result.exitCode, 0) << example.base << " " << example.asset << ": " << result.err;
        EXPECT_EQ(result.out,
                  resourceTable("ui", std::vector<ResourceEntry>{{example.path, 0}}, "\n"))
            << example.base << " " << example.asset;
    }
    for (const auto& example : cases) {
        const testing::CliResult result =
            runCli({"--resources=ui", "--base", example.base, "--line-end=lf", "-", example.asset},
                   directory, testing::CliSetup{.folder = y});
        if (example.path.empty()) {
            EXPECT_EQ(result.exitCode, 1) << example.base << " " << example.asset;
            EXPECT_EQ(result.err, "octavel-cli: " +
                                      messages::outsideFolder(example.asset, example.base) + "\n");
            continue;
        }
        EXPECT_EQ(result.exitCode, 0) << example.base << " " << example.asset << ": " << result.err;
        EXPECT_EQ(result.out,
                  resourceTable("ui", std::vector<ResourceEntry>{{example.path, 0}}, "\n"))
            << example.base << " " << example.asset;
    }
}

// The table takes each size as the array's less the 0 after the bytes: a file listed without
// that 0 fails to compile rather than lose its last byte.
TEST_F(CliResources, RefusesToCompileAFileListedWithoutItsZero)
{
    const std::string file = directory.file("hello");
    writeFile(file, "hello");
    ASSERT_EQ(runCli({"--c-array=ui_0", "--header=" + directory.file("ui_0.h"), file,
                      directory.file("ui_0.c")},
                     directory)
                  .exitCode,
              0);
    ASSERT_EQ(
        runCli({"--resources=ui", "--base", directory.path().string(), table, file}, directory)
            .exitCode,
        0);
    const std::string out = directory.file("out");
    EXPECT_NE(runProgram({"gcc", "-c", table, "-o", directory.file("table.o")}, out), 0);
    EXPECT_NE(readFile(out).find("ui_0.h declares no 0 after the bytes: list the file with "
                                 "--c-string, or with --c-array --nul"),
              std::string::npos)
        << readFile(out);
}

// With --keep-same-header, the bundle's header, which no list of files changes, keeps its
// time, so that the files that include it are not compiled again.
TEST_F(CliResources, KeepsTheSameHeaderWhenAsked)
{
    writeFile(assets, "a");
    const std::vector<std::string> arguments = {
        "--resources=ui",          "--keep-same-header", "--base",
        directory.path().string(), "--header=" + header, table};
    ASSERT_EQ(runCli(arguments, directory).exitCode, 0);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, header.c_str(), old, 0), 0);
    std::vector<std::string> more = arguments;
    more.push_back(assets);
    const testing::CliResult written = runCli(more, directory);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    struct stat status {};
    ASSERT_EQ(::stat(header.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(readFile(table),
              resourceTable("ui", std::vector<ResourceEntry>{{"assets", 0}}, "\r\n"));
}

TEST_F(CliResources, RejectsOptionsThatMakeNoSenseAsUsageErrors)
{
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--resources=int", table}, "'int' is not a C identifier a program can use"},
        {{"--resources", "my-ui", table}, "'my-ui' is not a C identifier a program can use"},
        {{"--resources=error_message", table},
         "'error_message' would name the table's error_message_count, which is a name of the C "
         "library"},
        {{"--resources=inet6_opt", table},
         "'inet6_opt' would name the table's inet6_opt_find, which is a name of the C library"},
        {{"--resources=ui"}, "missing TARGET"},
        {{"--resources=ui", "--c-array", table},
         "option '--c-array' does not apply to --resources"},
        {{"--resources=ui", "--nul", table}, "option '--nul' does not apply to --resources"},
        {{"--bytes-per-line=8", "--resources=ui", table},
         "option '--bytes-per-line' does not apply to --resources"},
        {{"--resources=ui", "--reverse", table},
         "option '--reverse' does not apply to --resources"},
        {{"--resources=ui", "--base=", table}, "option '--base' needs a folder name"},
        {{"--resources=ui", "--files-from", "", table}, "option '--files-from' needs a file name"},
        {{"--base", assets, "source", table}, "option '--base' needs --resources"},
        {{"--files-from=list", "source", table}, "option '--files-from' needs --resources"},
        {{"--resources=ui", "--resources=other", table},
         "option '--resources' given twice, as 'ui' and 'other'"},
        {{"--resources=ui", "--base", assets, "--base=other", table},
         "option '--base' given twice, as '" + assets + "' and 'other'"},
    };
    for (const auto& example : cases) {
        const testing::CliResult result = runCli(example.arguments, directory);
        EXPECT_EQ(result.exitCode, 2) << example.problem;
        EXPECT_EQ(result.err, "octavel-cli: " + example.problem +
                                  "\nTry 'octavel-cli --help' for more information.\n");
    }
}

// What cannot stand in a table fails the run, and the old table and header stay as they were.
TEST_F(CliResources, FailsWithoutTouchingTheOldTable)
{
    using namespace std::string_literals;
    std::filesystem::create_directories(assets + "/folder");
    const std::string file = assets + "/a.txt";
    writeFile(file, "a");
    writeFile(assets + "/b.txt", "b");
    writeFile(directory.file("outside"), "o");
    const std::string list = directory.file("list");
    writeFile(list, file + "\n");
    // The system would be given the name up to the NUL byte, the table the whole line.
    const std::string nulList = directory.file("nul list");
    writeFile(nulList, assets + "/b.txt\r\n\n" + file + "\0.png\n"s);
    const struct {
        std::vector<std::string> names;
        std::string problem;
    } cases[] = {
        {{table, directory.file("outside")},
         messages::outsideFolder(directory.file("outside"), assets)},
        {{table, assets}, messages::outsideFolder(assets, assets)},
        {{table, file, assets + "/./a.txt"},
         messages::samePath(file, assets + "/./a.txt", "a.txt")},
        {{table, assets + "/none"},
         messages::sourceNotMeasured(assets + "/none",
                                     std::make_error_code(std::errc::no_such_file_or_directory))},
        {{table, assets + "/folder"},
         messages::sourceNotMeasured(assets + "/folder", make_error_code(SourceError::NotRegular))},
        {{"--files-from", directory.file("no list"), table},
         messages::sourceNotOpened(directory.file("no list"),
                                   std::make_error_code(std::errc::no_such_file_or_directory))},
        {{"--files-from", list, "--files-from", nulList, table}, messages::nulInList(nulList, 3)},
        // Refused at the first NUL, without reading on.
        {{"--files-from", "/dev/zero", table}, messages::nulInList("/dev/zero", 1)},
        {{assets + "/./a.txt", assets + "/b.txt", file},
         messages::targetReplacesSource(assets + "/./a.txt", file)},
        {{"--files-from", list, list}, messages::targetReplacesList(list, list)},
        {{"--header", file, table, assets + "/b.txt", file},
         messages::targetReplacesSource(file, file)},
        {{"--header", table, table}, messages::sameTargets()},
    };
    for (const auto& example : cases) {
        writeFile(table, "old");
        writeFile(header, "old header");
        std::vector<std::string> arguments = {"--resources=ui", "--base", assets,
                                              "--header=" + header};
        arguments.insert(arguments.end(), example.names.begin(), example.names.end());
        const testing::CliResult result = runCli(arguments, directory);
        EXPECT_EQ(result.exitCode, 1) << example.problem;
        EXPECT_EQ(result.err, "octavel-cli: " + example.problem + "\n");
        EXPECT_EQ(readFile(table), "old");
        EXPECT_EQ(readFile(header), "old header");
        EXPECT_EQ(readFile(file), "a");
        EXPECT_EQ(directory.names(), (std::vector<std::string>{"assets", "bundle.h", "list",
                                                               "nul list", "outside", "table.c"}));
    }
}

} // namespace
} // namespace octavel
