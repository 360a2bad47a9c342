#include "conversion/base/translation.h"

#include <atomic>

namespace octavel {

namespace {

std::atomic<Translation> installedTranslation{nullptr};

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

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    const auto* value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == 's' && value != values.end()) {
                text += *value++;
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

} // namespace octavel
