/*
 * Runs octavel-cli under many settings of the locale variables and checks that a run speaks one
 * language throughout. Each case in the table pairs the variables, and once another program, with
 * the language expected; wordsOf turns that language and the paths of the test files into the
 * exact texts, and five runs are compared with them. The files are made once before the loop,
 * since none of these runs is to write one. The cases need three installed locales, so the test
 * skips itself before it makes anything if one is missing.
 */
#include "support/cli_runner.h"

#include <clocale>
#include <gtest/gtest.h>
#include <locale.h>

namespace octavel {
namespace {

using testing::CliSetup;
using testing::runCli;

enum class Language { English, German };

// What one run says in each language: the same refusals and help, letter for letter.
struct Words {
    std::string unknownOption;
    std::string sameFiles;
    std::string notOpened; // with the system's reason
    std::string listingFault;
    std::string helpStart;
};

// The values fill Words in the order of its fields. They are all strings, so a swap compiles and
// shows up just as a failed comparison.
Words wordsOf(Language language, const std::string& missing, const std::string& listing)
{
    if (language == Language::German) {
        return {"octavel-cli: unbekannte Option '--bogus'\n"
                "„octavel-cli --help“ liefert weitere Informationen.\n",
                "octavel-cli: Quell und Ziel Datei identisch\n",
                "octavel-cli: Quell Datei \"" + missing +
                    "\" kann nicht geöffnet werden: Datei oder Verzeichnis nicht gefunden\n",
                "octavel-cli: Listing \"" + listing +
                    "\", Zeile 1, Spalte 3: erwartet eine Hex-Ziffer, gefunden \"G\"\n",
                "Aufruf: octavel-cli [OPTION]... QUELLE [ZIEL]\n"};
    }
    return {"octavel-cli: unknown option '--bogus'\n"
            "Try 'octavel-cli --help' for more information.\n",
            "octavel-cli: Source and target file are the same\n",
            "octavel-cli: Source file \"" + missing +
                "\" cannot be opened: No such file or directory\n",
            "octavel-cli: Listing \"" + listing +
                "\", line 1, column 3: expected a hex digit, found \"G\"\n",
            "Usage: octavel-cli [OPTION]... SOURCE [TARGET]\n"};
}

// Asks newlocale for every category of the name and frees the result at once. Unlike setlocale,
// this leaves the locale of the test process alone.
bool localeIsInstalled(const char* name)
{
    const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
    if (locale == nullptr) {
        return false;
    }
    ::freelocale(locale);
    return true;
}

// The language of messages as gettext chooses it: LANGUAGE first (unless the locale is C),
// then LC_ALL, LC_MESSAGES and LANG. English wherever no catalogue of octavel-cli speaks the
// language, the system's reasons too, though the system may speak it.
TEST(CliLanguage, SpeaksOneLanguageInARun)
{
    for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"}) {
        if (!localeIsInstalled(locale)) {
            // localedef takes the name without its encoding: the first five characters of
            // "de_DE.UTF-8" are "de_DE".
            GTEST_SKIP() << "no locale " << locale << " here; as root: localedef -i "
                         << std::string_view(locale).substr(0, 5) << " -f UTF-8 " << locale;
        }
    }
    testing::TemporaryDirectory directory;
    // A copy without its catalogues beside it.
    const std::string copy = directory.file("octavel-cli");
    std::filesystem::copy_file(OCTAVEL_CLI_PATH, copy);
    // LANGUAGE is a list, tried from the left. "fr:en:de" gives English: fr has no catalogue, and
    // en ends the search before de. "fr:de" passes over fr and gives German, even with
    // LANG=C.UTF-8, while LC_ALL=C switches LANGUAGE off. The last case names the copy and stays
    // English with a German LANG, as no catalogue stands beside it.
    const struct {
        std::vector<std::string> variables;
        Language language;
        std::string program = OCTAVEL_CLI_PATH;
    } cases[] = {
        {{}, Language::English},
        {{"LC_ALL=C"}, Language::English},
        {{"LANG=C.UTF-8"}, Language::English},
        {{"LANG=POSIX"}, Language::English},
        {{"LANG=en_US.UTF-8"}, Language::English},
        {{"LANG=fr_FR.UTF-8"}, Language::English},
        {{"LC_ALL=C", "LANGUAGE=de"}, Language::English},
        {{"LANGUAGE=en", "LANG=de_DE.UTF-8"}, Language::English},
        {{"LC_ALL=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}, Language::English},
        {{"LANGUAGE=en_GB:de", "LANG=de_DE.UTF-8"}, Language::English},
        {{"LANGUAGE=fr:en:de", "LANG=de_DE.UTF-8"}, Language::English},
        {{"LANG=de_DE.UTF-8"}, Language::German},
        {{"LC_ALL=de_DE.UTF-8", "LANG=en_US.UTF-8"}, Language::German},
        {{"LC_MESSAGES=de_DE.UTF-8", "LANG=en_US.UTF-8"}, Language::German},
        {{"LANGUAGE=de", "LANG=en_US.UTF-8"}, Language::German},
        {{"LANGUAGE=fr:de", "LANG=C.UTF-8"}, Language::German},
        {{"LANGUAGE=fr:de", "LANG=de_DE.UTF-8"}, Language::German},
        {{"LANGUAGE=de_AT:en", "LANG=en_US.UTF-8"}, Language::German},
        {{"LANG=de_DE.UTF-8"}, Language::English, copy},
    };
    const std::string source = directory.file("source.bin");
    const std::string listing = directory.file("listing.txt");
    const std::string missing = directory.file("missing");
    testing::writeFile(source, "bytes");
    // The "0x" takes columns 1 and 2, so the "G" is at column 3, as the expected listing fault
    // says.
    testing::writeFile(listing, "0xG1\r\n");
    for (const auto& [variables, language, program] : cases) {
        std::string shown;
        for (const std::string& variable : variables) {
            shown += variable + " ";
        }
        SCOPED_TRACE(shown + program);
        const CliSetup setup{.program = program, .localeVariables = variables};
        const Words words = wordsOf(language, missing, listing);
        EXPECT_EQ(runCli({"--bogus", source}, directory, setup).err, words.unknownOption);
        EXPECT_EQ(runCli({source, source}, directory, setup).err, words.sameFiles);
        const std::string notOpened = runCli({missing, "-"}, directory, setup).err;
        EXPECT_TRUE(notOpened.starts_with(words.notOpened)) << notOpened;
        // The system's reason in the same language.
        EXPECT_EQ(notOpened.find("No such file") == std::string::npos, language == Language::German)
            << notOpened;
        EXPECT_EQ(runCli({"--reverse", listing, "-"}, directory, setup).err, words.listingFault);
        // Help goes to standard output, and just its first line is compared.
        EXPECT_TRUE(runCli({"--help"}, directory, setup).out.starts_with(words.helpStart));
    }
}

} // namespace
} // namespace octavel
