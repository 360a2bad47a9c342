#include "conversion/format/c_array_declaration.h"

#include <algorithm>
#include <iterator>

namespace octavel {

namespace {

// The keywords of both languages with the alternative operator spellings of C++, since the
// declaration is compiled as either; the macros gcc predefines in its default modes; and main,
// which only the program's function may be called. Names that begin with __ or with _ and a
// capital, the keywords _Bool to _Thread_local among them, are the compilers' own.
constexpr std::string_view kReservedNames[] = {
    "alignas",     "alignof",
    "and",         "and_eq",
    "asm",         "auto",
    "bitand",      "bitor",
    "bool",        "break",
    "case",        "catch",
    "char",        "char16_t",
    "char32_t",    "char8_t",
    "class",       "co_await",
    "co_return",   "co_yield",
    "compl",       "concept",
    "const",       "const_cast",
    "consteval",   "constexpr",
    "constinit",   "continue",
    "decltype",    "default",
    "delete",      "do",
    "double",      "dynamic_cast",
    "else",        "enum",
    "explicit",    "export",
    "extern",      "false",
    "float",       "for",
    "friend",      "goto",
    "i386",        "if",
    "inline",      "int",
    "linux",       "long",
    "main",        "mutable",
    "namespace",   "new",
    "noexcept",    "not",
    "not_eq",      "nullptr",
    "operator",    "or",
    "or_eq",       "private",
    "protected",   "public",
    "register",    "reinterpret_cast",
    "requires",    "restrict",
    "return",      "short",
    "signed",      "sizeof",
    "static",      "static_assert",
    "static_cast", "struct",
    "switch",      "template",
    "this",        "thread_local",
    "throw",       "true",
    "try",         "typedef",
    "typeid",      "typename",
    "typeof",      "typeof_unqual",
    "union",       "unix",
    "unsigned",    "using",
    "virtual",     "void",
    "volatile",    "wchar_t",
    "while",       "xor",
    "xor_eq",
};

bool isIdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isIdentifierCharacter(char c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

// C keeps __x and _X; C++ also any name holding __, which a NAME ending in _ gives NAME__len.
bool isReservedForTheCompiler(std::string_view text)
{
    return text.find("__") != std::string_view::npos || text.ends_with('_') ||
           (text.size() > 1 && text[0] == '_' && text[1] >= 'A' && text[1] <= 'Z');
}

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string storage(const CArrayDeclaration& declaration)
{
    return declaration.isStatic ? "static const " : "const ";
}

// -pedantic warns of string literals longer than the least that ISO C requires a compiler to
// take; gcc and clang take any length, and the warning is silenced for the declaration alone.
void appendLongLiteralsAllowed(std::string& text, std::string_view lineEnd)
{
    text.append("#if defined(__GNUC__) || defined(__clang__)").append(lineEnd);
    text.append("#pragma GCC diagnostic push").append(lineEnd);
    text.append("#pragma GCC diagnostic ignored \"-Woverlength-strings\"").append(lineEnd);
    text.append("#endif").append(lineEnd);
}

void appendLongLiteralsChecked(std::string& text, std::string_view lineEnd)
{
    text.append("#if defined(__GNUC__) || defined(__clang__)").append(lineEnd);
    text.append("#pragma GCC diagnostic pop").append(lineEnd);
    text.append("#endif").append(lineEnd);
}

} // namespace

std::string cArrayOpening(const CArrayDeclaration& declaration, std::string_view lineEnd)
{
    const bool literals = declaration.form == CArrayDeclaration::Form::StringLiterals;
    std::string text;
    if (literals) {
        appendLongLiteralsAllowed(text, lineEnd);
    }
    if (declaration.alignment > 0) {
        // C99 and C++98 have no way to say it; they get the text without the alignment.
        const std::string alignment = std::to_string(declaration.alignment);
        text.append("#if defined(__cplusplus) && __cplusplus >= 201103L").append(lineEnd);
        text.append("alignas(").append(alignment).append(")").append(lineEnd);
        text.append("#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L")
            .append(lineEnd);
        text.append("_Alignas(").append(alignment).append(")").append(lineEnd);
        text.append("#endif").append(lineEnd);
    }
    text.append(storage(declaration)).append("unsigned char ").append(declaration.name);
    text.append(literals ? "[] =" : "[] = {").append(lineEnd);
    return text;
}

CArrayClosingParts cArrayClosingParts(const CArrayDeclaration& declaration,
                                      std::string_view lineEnd)
{
    const bool literals = declaration.form == CArrayDeclaration::Form::StringLiterals;
    CArrayClosingParts parts;
    parts.beforeCount = literals ? ";" : "};";
    parts.beforeCount.append(lineEnd);
    parts.beforeCount.append(storage(declaration)).append("unsigned long long ");
    parts.beforeCount.append(declaration.name).append("_len = ");
    parts.afterCount = std::string("ULL;").append(lineEnd);
    if (literals) {
        appendLongLiteralsChecked(parts.afterCount, lineEnd);
    }
    return parts;
}

std::string cArrayClosing(const CArrayDeclaration& declaration, std::string_view lineEnd,
                          std::uint64_t byteCount)
{
    const CArrayClosingParts parts = cArrayClosingParts(declaration, lineEnd);
    return parts.beforeCount + std::to_string(byteCount) + parts.afterCount;
}

bool needsTrailingZero(const CArrayDeclaration& declaration, std::uint64_t byteCount)
{
    return declaration.form == CArrayDeclaration::Form::Values &&
           (declaration.appendNul || byteCount == 0);
}

bool isUsableArrayName(std::string_view text)
{
    return !text.empty() && isIdentifierStart(text.front()) && !isReservedForTheCompiler(text) &&
           std::all_of(text.begin(), text.end(), isIdentifierCharacter) &&
           std::find(std::begin(kReservedNames), std::end(kReservedNames), text) ==
               std::end(kReservedNames);
}

std::string arrayNameFromFileName(std::string_view path)
{
    const std::string_view fileName = path.substr(path.rfind('/') + 1);
    std::string name;
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (isIdentifierCharacter(c)) {
            name += c;
            continue;
        }
        name += '_';
        // A character of several bytes is one character.
        if (static_cast<unsigned char>(c) >= 0xC0) {
            while (i + 1 < fileName.size() && isUtf8Continuation(fileName[i + 1])) {
                ++i;
            }
        }
    }
    if (!name.empty() && name.front() >= '0' && name.front() <= '9') {
        name.insert(name.begin(), '_');
    }
    return name;
}

} // namespace octavel
