/*
 * Checks, with tables of paths and names, how array names are made from file names and which names
 * are refused. One derivation uses the last part of the path and avoids taken names; the other
 * follows xxd -i and keeps the whole path. Two predicates tell whether a name compiles and whether
 * the C library has it, and the first test requires every derived name to pass both. The tests
 * share no state.
 */
#include "conversion/format/array_names.h"
#include "conversion/format/c_array_declaration.h"
#include "conversion/format/c_library_names.h"

#include <gtest/gtest.h>

namespace octavel {
namespace {

TEST(CArrayDeclaration, MakesAnIdentifierOfAFileName)
{
    // A run of unusable bytes becomes one underscore, and none is left at the ends: in "grün
    // Ö.txt" the space, the two bytes of Ö and the dot together give the second underscore of
    // gr_n_txt. A leading digit gets data_ in front, a taken name _data behind.
    const struct {
        std::string_view path;
        std::string_view name;
    } cases[] = {
        {"my-logo.v2.png", "my_logo_v2_png"},
        {"3d.bin", "data_3d_bin"},
        {"assets/fonts/Mono_9.ttf", "Mono_9_ttf"},
        {"/abs/x", "x"},
        {".bashrc", "bashrc"},
        {"grün Ö.txt", "gr_n_txt"},
        {"fav icon ünïcødé €.png", "fav_icon_n_c_d_png"},
        {"a  b.bin", "a_b_bin"},
        {"a\xff"
         "b",
         "a_b"},
        {"__init__.py", "init_py"},
        {"trailing.", "trailing"},
        {"_Foo", "Foo"},
        {".Xresources", "Xresources"},
        {"_3d", "data_3d"},
        {"", "data"},
        {"_", "data"},
        {"...", "data"},
        {"€", "data"},
        {"int", "int_data"},
        {"class", "class_data"},
        {"/dev/stdin", "stdin_data"},
        {"errno", "errno_data"},
        {"main", "main_data"},
        {"NULL", "NULL_data"},
        {"assert", "assert_data"},
        {"EOF", "EOF_data"},
        {"size.t", "size_t_data"},
        {"_FILE", "FILE_data"},
        {"linux", "linux_data"},
        {"std", "std_data"},
        {"printf", "printf_data"},
        {".init", "init"},
        {"_start", "start"},
        {"stat", "stat_data"},
        {"open", "open_data"},
        {"end", "end_data"},
        {"etext", "etext_data"},
    };
    for (const auto& example : cases) {
        const std::string name = defaultArrayName(example.path);
        EXPECT_EQ(name, example.name) << example.path;
        // The length variable is declared too, so the name with _len added must also be free.
        EXPECT_TRUE(isUsableArrayName(name) && !isCLibraryName(name) &&
                    !isCLibraryName(name + "_len"))
            << name;
    }
}

TEST(CArrayDeclaration, KnowsTheNamesOfTheCLibrary)
{
    for (const std::string_view name :
         {"stdin",   "errno",  "NULL",  "assert", "EOF",      "FILE",     "size_t",
          "printf",  "malloc", "index", "random", "basename", "offsetof", "va_arg",
          "INT_MAX", "time",   "I",     "std",    "stat",     "open",     "read",
          "environ", "end",    "etext", "edata",  "sin"}) {
        EXPECT_TRUE(isCLibraryName(name)) << name;
    }
    // Stdin, stdi and tdin are near misses: case counts, and a part of a name is no match. A file
    // called main still gets main_data, though main is not listed here.
    for (const std::string_view name :
         {"", "logo_png", "data", "stdin_data", "Stdin", "stdi", "tdin", "errno_len", "main"}) {
        EXPECT_FALSE(isCLibraryName(name)) << name;
    }
}

TEST(CArrayDeclaration, NamesAnArrayAsXxdIncludeDoes)
{
    // Here each unusable byte gives its own underscore: after the d come é (2 bytes), a space, €
    // (3) and a dot, hence seven. A leading digit gets two in front, while in "./3d.bin" the two
    // come from the dot and slash.
    const struct {
        std::string_view path;
        std::string_view name;
    } cases[] = {
        {"logo.png", "logo_png"},   {"3d.bin", "__3d_bin"},
        {"./3d.bin", "__3d_bin"},   {"sub/My File.PNG", "sub_My_File_PNG"},
        {"/tmp/a__b", "_tmp_a__b"}, {"fav icon ünïcødé €.png", "fav_icon___n__c__d_______png"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(xxdArrayName(example.path), example.name) << example.path;
    }
}

TEST(CArrayDeclaration, TakesOnlyIdentifiersThatCompileAsAnArraysName)
{
    for (const std::string_view name :
         {"logo", "_3d", "x", "A_b9", "_data", "len", "Main", "a_b"}) {
        EXPECT_TRUE(isUsableArrayName(name)) << name;
    }
    // Names with two underscores in a row are reserved in C++. That also rules out x_, whose
    // length would be x__len.
    for (const std::string_view name :
         {"", "3d", "my-logo", "a.b", "a b", "ä", "int", "static", "_Bool", "class", "bool", "and",
          "char8_t", "typeof", "__x", "a__b", "x_", "_"}) {
        EXPECT_FALSE(isUsableArrayName(name)) << name;
    }
}

} // namespace
} // namespace octavel
