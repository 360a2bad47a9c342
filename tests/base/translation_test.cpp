#include "conversion/base/translation.h"

#include <cstring>
#include <gtest/gtest.h>

namespace octavel {
namespace {

// A language whose patterns put the values in another order, or leave one out.
const char* reordering(const char* english)
{
    if (std::strcmp(english, "%s of %s") == 0) {
        return "von %2$s: %1$s";
    }
    if (std::strcmp(english, "%s then %s") == 0) {
        return "%2$s";
    }
    return english;
}

TEST(Translation, FillsTheValuesInTheOrderThePatternAsks)
{
    const struct {
        const char* pattern;
        std::initializer_list<std::string_view> values;
        std::string_view text;
    } cases[] = {
        {"a %s b %s", {"1", "2"}, "a 1 b 2"},
        {"100 %% of %s", {"x"}, "100 % of x"},
        {"%s", {"%s"}, "%s"},
        {"%2$s before %1$s", {"1", "2"}, "2 before 1"},
        {"%1$s and %1$s", {"x"}, "x and x"},
        // What has no value stays as it stands, rather than reading past the values.
        {"%s %s", {"only"}, "only %s"},
        {"%3$s", {"1", "2"}, "%3$s"},
        {"%0$s %d %", {"1"}, "%0$s %d %"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(translated(example.pattern, example.values), example.text) << example.pattern;
    }
}

TEST(Translation, LooksEveryTextUpInTheInstalledLanguage)
{
    EXPECT_STREQ(translated("%s of %s"), "%s of %s");
    useTranslation(reordering);
    EXPECT_EQ(translated("%s of %s", {"3", "7"}), "von 7: 3");
    EXPECT_EQ(translated("%s then %s", {"a", "b"}), "b");
    EXPECT_STREQ(translated("untranslated"), "untranslated");
    useTranslation(nullptr);
    EXPECT_EQ(translated("%s of %s", {"3", "7"}), "3 of 7");
}

} // namespace
} // namespace octavel
