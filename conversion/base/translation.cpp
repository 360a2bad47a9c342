/*
 * Holds the one translation function that the whole process shares and sends every text through
 * it. A composed text is looked up as a pattern first and filled afterwards, so the values
 * themselves are never translated here. Until a function is installed, the English text is used.
 */
#include "conversion/base/translation.h"

#include <atomic>

namespace octavel {

namespace {

std::atomic<Translation> installedTranslation{nullptr};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    std::size_t next = 0; // the value that a plain %s takes
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            text += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        std::size_t index = next;
        std::size_t conversion = i + 1; // where the s should stand
        std::size_t position = 0;
        std::size_t digit = i + 1;
        for (; digit < pattern.size() && isDigit(pattern[digit]); ++digit) {
            position = position * 10 + static_cast<std::size_t>(pattern[digit] - '0');
        }
        // For "%2$s" the position is 2, so the index is 1 and the s is expected after the $.
        // Digits without a $ leave the plain reading in place.
        if (position > 0 && digit < pattern.size() && pattern[digit] == '$') {
            index = position - 1;
            conversion = digit + 1;
        }
        if (conversion < pattern.size() && pattern[conversion] == 's' && index < values.size()) {
            text += values.begin()[index];
            // A plain %s after a numbered one goes on from that number.
            next = index + 1;
            i = conversion;
            continue;
        }
        // A malformed conversion, or one without a value, stays in the text as written.
        text += pattern[i];
    }
    return text;
}

} // namespace

void useTranslation(Translation translation)
{
    installedTranslation.store(translation, std::memory_order_release);
}

const char* translated(const char* english)
{
    const Translation translation = installedTranslation.load(std::memory_order_acquire);
    return translation == nullptr ? english : translation(english);
}

std::string translated(const char* englishPattern, std::initializer_list<std::string_view> values)
{
    return filled(translated(englishPattern), values);
}

} // namespace octavel
