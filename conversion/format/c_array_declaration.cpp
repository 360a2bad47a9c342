#include "conversion/format/c_array_declaration.h"

#include "conversion/format/assembler_source.h"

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

using LengthType = CArrayDeclaration::LengthType;

std::string_view constness(const CArrayDeclaration& declaration)
{
    return declaration.isMutable ? "" : "const ";
}

std::string storage(const CArrayDeclaration& declaration)
{
    return std::string(declaration.isStatic ? "static " : "").append(constness(declaration));
}

std::string_view countSuffix(LengthType type)
{
    switch (type) {
    case LengthType::UnsignedInt:
    case LengthType::SizeT:
        return "U";
    case LengthType::UnsignedLong:
        return "UL";
    case LengthType::UnsignedLongLong:
        break;
    }
    return "ULL";
}

// Octavel's prefix keeps the guard apart from the includer's macros. A header's differs from
// the definition's, so that one file may include both.
enum class Guarded { Definition, Header };

std::string guardOf(const CArrayDeclaration& declaration, Guarded kind)
{
    return std::string(kind == Guarded::Definition ? "OCTAVEL_DEFINES_" : "OCTAVEL_DECLARES_")
        .append(declaration.name);
}

void appendGuardOpening(std::string& text, const CArrayDeclaration& declaration, Guarded kind,
                        std::string_view lineEnd)
{
    const std::string guard = guardOf(declaration, kind);
    text.append("#ifndef ").append(guard).append(lineEnd);
    text.append("#define ").append(guard).append(lineEnd);
    if (declaration.lengthType == LengthType::SizeT) {
        text.append("#include <stddef.h>").append(lineEnd);
    }
}

// The array declared again, up to its size: after a header or another text of the name, a
// compiler refuses it where the sizes differ, instead of the array taking the header's size or
// the second text vanishing unseen behind the guard.
std::string sizeCheckOpening(const CArrayDeclaration& declaration)
{
    return std::string("extern ")
        .append(constness(declaration))
        .append("unsigned char ")
        .append(declaration.name)
        .append("[");
}

std::string sizeCheckClosing(std::string_view lineEnd)
{
    return std::string("];").append(lineEnd);
}

// Declared before they are defined, with C linkage in C++ too: a const at namespace scope
// would otherwise be its file's alone, and a definition compiled as either language serves
// both. `size` is empty where it is not known yet.
void appendDeclarations(std::string& text, const CArrayDeclaration& declaration,
                        std::string_view size, std::string_view lineEnd)
{
    const std::string array = std::string(constness(declaration))
                                  .append("unsigned char ")
                                  .append(declaration.name)
                                  .append("[")
                                  .append(size)
                                  .append("];");
    const std::string count = std::string(constness(declaration))
                                  .append(spellingOf(declaration.lengthType))
                                  .append(" ")
                                  .append(declaration.name)
                                  .append("_len;");
    text.append("#ifdef __cplusplus").append(lineEnd);
    text.append("extern \"C\" ").append(array).append(lineEnd);
    text.append("extern \"C\" ").append(count).append(lineEnd);
    text.append("#else").append(lineEnd);
    text.append("extern ").append(array).append(lineEnd);
    text.append("extern ").append(count).append(lineEnd);
    text.append("#endif").append(lineEnd);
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

// The storage in front of the type. A file that includes a static text may use the array or
// the count alone, and a variable of its own that it leaves unused fails a -Werror build;
// constants in a header warn no one.
void appendStorage(std::string& text, const CArrayDeclaration& declaration,
                   std::string_view lineEnd)
{
    if (!declaration.isStatic || !declaration.isMutable) {
        text.append(storage(declaration));
        return;
    }
    text.append("static").append(lineEnd);
    text.append("#if defined(__GNUC__) || defined(__clang__)").append(lineEnd);
    text.append("__attribute__((unused))").append(lineEnd);
    text.append("#endif").append(lineEnd);
}

} // namespace

std::string_view spellingOf(LengthType type)
{
    const auto* named = std::find_if(std::begin(kLengthTypeNames), std::end(kLengthTypeNames),
                                     [type](const LengthTypeName& n) { return n.type == type; });
    return named->name;
}

std::uint64_t maxByteCount(LengthType type)
{
    constexpr std::uint64_t kMax32 = 0xFFFFFFFF;
    return type == LengthType::UnsignedInt || type == LengthType::UnsignedLong ? kMax32
                                                                               : UINT64_MAX;
}

std::uint64_t cArrayElements(const CArrayDeclaration& declaration, std::uint64_t byteCount)
{
    const bool zeroAfter = declaration.form == CArrayDeclaration::Form::StringLiterals ||
                           needsTrailingZero(declaration, byteCount);
    return byteCount + (zeroAfter ? 1 : 0);
}

std::string cArrayOpening(const CArrayDeclaration& declaration, std::string_view lineEnd)
{
    if (declaration.form == CArrayDeclaration::Form::Assembler) {
        return assembler_source::opening(declaration, lineEnd);
    }
    const bool literals = declaration.form == CArrayDeclaration::Form::StringLiterals;
    std::string text;
    appendGuardOpening(text, declaration, Guarded::Definition, lineEnd);
    if (!declaration.isStatic) {
        appendDeclarations(text, declaration, "", lineEnd);
    }
    if (literals) {
        appendLongLiteralsAllowed(text, lineEnd);
    }
    if (declaration.alignment > 0) {
        // C99 and C++98 have no way to say it; they get the text without the alignment. MSVC
        // gives __cplusplus as 199711L unless /Zc:__cplusplus is given, and the standard it
        // compiles in _MSVC_LANG.
        const std::string alignment = std::to_string(declaration.alignment);
        text.append("#if defined(__cplusplus) && (__cplusplus >= 201103L || "
                    "(defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))")
            .append(lineEnd);
        text.append("alignas(").append(alignment).append(")").append(lineEnd);
        text.append("#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L")
            .append(lineEnd);
        text.append("_Alignas(").append(alignment).append(")").append(lineEnd);
        text.append("#endif").append(lineEnd);
    }
    appendStorage(text, declaration, lineEnd);
    text.append("unsigned char ").append(declaration.name);
    text.append(literals ? "[] =" : "[] = {").append(lineEnd);
    return text;
}

CArrayClosingParts cArrayClosingParts(const CArrayDeclaration& declaration,
                                      std::string_view lineEnd)
{
    if (declaration.form == CArrayDeclaration::Form::Assembler) {
        return assembler_source::closingParts(declaration, lineEnd);
    }
    const bool literals = declaration.form == CArrayDeclaration::Form::StringLiterals;
    CArrayClosingParts parts;
    parts.beforeCount = literals ? ";" : "};";
    parts.beforeCount.append(lineEnd);
    appendStorage(parts.beforeCount, declaration, lineEnd);
    parts.beforeCount.append(spellingOf(declaration.lengthType));
    parts.beforeCount.append(" ").append(declaration.name).append("_len = ");
    parts.afterCount = std::string(countSuffix(declaration.lengthType)).append(";").append(lineEnd);
    if (literals) {
        appendLongLiteralsChecked(parts.afterCount, lineEnd);
    }
    // Checked against a header included before, and past the guard against an earlier text.
    parts.afterCount.append("#ifdef ").append(guardOf(declaration, Guarded::Header));
    parts.afterCount.append(lineEnd).append(sizeCheckOpening(declaration));
    std::string betweenElements = sizeCheckClosing(lineEnd);
    betweenElements.append("#endif").append(lineEnd).append("#else").append(lineEnd);
    betweenElements.append(sizeCheckOpening(declaration));
    parts.afterElements = {betweenElements,
                           sizeCheckClosing(lineEnd).append("#endif").append(lineEnd)};
    return parts;
}

std::string cArrayClosing(const CArrayDeclaration& declaration, std::string_view lineEnd,
                          std::uint64_t byteCount)
{
    const CArrayClosingParts parts = cArrayClosingParts(declaration, lineEnd);
    return parts.beforeCount + std::to_string(byteCount) +
           parts.tail(cArrayElements(declaration, byteCount));
}

std::string cArrayHeader(const CArrayDeclaration& declaration, std::string_view lineEnd,
                         std::uint64_t byteCount)
{
    const std::string elements = std::to_string(cArrayElements(declaration, byteCount));
    std::string text;
    appendGuardOpening(text, declaration, Guarded::Header, lineEnd);
    // What a table of many files checks: it takes the size of the bytes as the array's less
    // the 0.
    if (declaration.form == CArrayDeclaration::Form::StringLiterals ||
        needsTrailingZero(declaration, byteCount)) {
        text.append("#define ").append(nulTerminatedMacro(declaration.name)).append(lineEnd);
    }
    appendDeclarations(text, declaration, elements, lineEnd);
    text.append("#else").append(lineEnd).append(sizeCheckOpening(declaration)).append(elements);
    text.append(sizeCheckClosing(lineEnd)).append("#endif").append(lineEnd);
    return text;
}

std::string nulTerminatedMacro(std::string_view name)
{
    return std::string("OCTAVEL_NUL_TERMINATED_").append(name);
}

bool needsTrailingZero(const CArrayDeclaration& declaration, std::uint64_t byteCount)
{
    return declaration.form != CArrayDeclaration::Form::StringLiterals &&
           (declaration.appendNul || byteCount == 0);
}

bool isUsableArrayName(std::string_view text)
{
    return !text.empty() && isIdentifierStart(text.front()) && !isReservedForTheCompiler(text) &&
           std::all_of(text.begin(), text.end(), isIdentifierCharacter) &&
           std::find(std::begin(kReservedNames), std::end(kReservedNames), text) ==
               std::end(kReservedNames);
}

} // namespace octavel
