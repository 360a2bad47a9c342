#include "conversion/format/c_array_declaration.h"

#include <gtest/gtest.h>

namespace octavel {
namespace {

TEST(CArrayDeclaration, MakesAnIdentifierOfAFileName)
{
    const struct {
        std::string_view path;
        std::string_view name;
    } cases[] = {
        {"my-logo.v2.png", "my_logo_v2_png"},
        {"3d.bin", "_3d_bin"},
        {"assets/fonts/Mono_9.ttf", "Mono_9_ttf"},
        {"/abs/x", "x"},
        {"grün Ö.txt", "gr_n___txt"}, // a character of two bytes is one character
        {"a\xff"
         "b",
         "a_b"}, // as is a byte that starts none
        {"", ""},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(arrayNameFromFileName(example.path), example.name) << example.path;
    }
}

TEST(CArrayDeclaration, TakesOnlyIdentifiersThatCompileAsAnArraysName)
{
    for (const std::string_view name :
         {"logo", "_3d", "x", "A_b9", "_data", "len", "Main", "a_b"}) {
        EXPECT_TRUE(isUsableArrayName(name)) << name;
    }
    for (const std::string_view name :
         {"", "3d", "my-logo", "a.b", "a b", "ä", "int", "static", "_Bool", "class", "bool", "and",
          "char8_t", "typeof", "__x", "a__b", "x_", "_"}) {
        EXPECT_FALSE(isUsableArrayName(name)) << name;
    }
}

} // namespace
} // namespace octavel
