#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace octavel {

// A C and C++ declaration around a listing: an array of unsigned char that holds the listed
// bytes, and NAME_len, their count.
struct CArrayDeclaration {
    // How the array's bytes are given: a list of values, or string literals, which compilers
    // read many times as fast; the literal's own terminating 0 follows the bytes, uncounted.
    enum class Form { Values, StringLiterals };

    std::string name;
    Form form = Form::Values;
    bool isStatic = false;     // static storage, so that several files of a program may include it
    std::size_t alignment = 0; // the array's alignment in bytes, a power of two; 0 for the default
    bool appendNul = false;    // one 0 byte after the bytes, not counted in NAME_len
};

inline constexpr std::size_t kMaxCArrayAlignment = 4096;

// The text in front of the listing, its lines ended with `lineEnd`.
std::string cArrayOpening(const CArrayDeclaration& declaration, std::string_view lineEnd);

// The text after the listing around its one part that varies, the count of the bytes.
struct CArrayClosingParts {
    std::string beforeCount;
    std::string afterCount;
};
CArrayClosingParts cArrayClosingParts(const CArrayDeclaration& declaration,
                                      std::string_view lineEnd);

// The text after the listing of `byteCount` bytes.
std::string cArrayClosing(const CArrayDeclaration& declaration, std::string_view lineEnd,
                          std::uint64_t byteCount);

// Whether a 0 byte must be listed after the bytes: the declaration's own, or one that stands in
// for an empty source, since C before C23 has no empty initializer. NAME_len stays the byte
// count. String literals end in a 0 of their own.
bool needsTrailingZero(const CArrayDeclaration& declaration, std::uint64_t byteCount);

// A C and C++ identifier that a program can give its array: no keyword of either language, no
// name the compilers keep for themselves (__x, _X, a__b, nor x_, whose count would be x__len),
// no name that gcc's default GNU modes predefine as a macro, and not main.
bool isUsableArrayName(std::string_view text);

// The name a file's array gets by default: its name without the folder, every character but
// A-Z, a-z, 0-9 and _ made a _, and a _ in front of a leading digit. It may still be unusable.
std::string arrayNameFromFileName(std::string_view path);

} // namespace octavel
