#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Octavel's texts are written in English. A program that speaks another language installs the
// lookup of its catalogue once, before it starts a run; every text and every part of a composed
// one passes through it.
namespace octavel {

using Translation = const char* (*)(const char* english);

void useTranslation(Translation translation);

// The text in the program's language; the English one where no translation is installed.
const char* translated(const char* english);

// The translated pattern with each %s filled in by the next value, or %N$s by the Nth, as a
// translation may need another order; %% is a %.
std::string translated(const char* englishPattern, std::initializer_list<std::string_view> values);

} // namespace octavel
