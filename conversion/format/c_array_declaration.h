#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace octavel {

// A C and C++ declaration around a listing: an array of unsigned char that holds the listed
// bytes, and NAME_len, their count; or a GNU assembler source that defines the same two.
struct CArrayDeclaration {
    // How the array's bytes are given: a list of values, or string literals, which compilers
    // read many times as fast, the literal's own terminating 0 following the bytes, uncounted;
    // or the data lines of an assembler source, which an assembler reads faster still.
    enum class Form { Values, StringLiterals, Assembler };
    // The type of NAME_len.
    enum class LengthType { UnsignedInt, UnsignedLong, UnsignedLongLong, SizeT };

    std::string name;
    Form form = Form::Values;
    // Static storage, so that several files of a program may include it; otherwise both names
    // link from any file, of C or C++.
    bool isStatic = false;
    bool isMutable = false; // no const on either, as xxd -i writes, for code that writes into it
    LengthType lengthType = LengthType::UnsignedLongLong;
    std::size_t alignment = 0; // the array's alignment in bytes, a power of two; 0 for the default
    bool appendNul = false;    // one 0 byte after the bytes, not counted in NAME_len
};

inline constexpr std::size_t kMaxCArrayAlignment = 4096;

struct LengthTypeName {
    std::string_view name;
    CArrayDeclaration::LengthType type;
};

inline constexpr LengthTypeName kLengthTypeNames[] = {
    {"unsigned int", CArrayDeclaration::LengthType::UnsignedInt},
    {"unsigned long", CArrayDeclaration::LengthType::UnsignedLong},
    {"unsigned long long", CArrayDeclaration::LengthType::UnsignedLongLong},
    {"size_t", CArrayDeclaration::LengthType::SizeT},
};

// The type as C spells it.
std::string_view spellingOf(CArrayDeclaration::LengthType type);

// The largest count NAME_len holds on every system of today: unsigned int and unsigned long
// have 32 bits on some (64-bit Windows), and size_t holds the size of any array a system can
// compile.
std::uint64_t maxByteCount(CArrayDeclaration::LengthType type);

// The array's elements: the bytes and a 0 after them where one stands.
std::uint64_t cArrayElements(const CArrayDeclaration& declaration, std::uint64_t byteCount);

// The text in front of the listing, its lines ended with `lineEnd`.
std::string cArrayOpening(const CArrayDeclaration& declaration, std::string_view lineEnd);

// The text after the listing around the numbers in it: the count of the bytes, then, in the C
// forms, twice the array's elements, which a header or another text of the same name is checked
// against.
struct CArrayClosingParts {
    std::string beforeCount;
    std::string afterCount;
    // The text after each place of the elements' number, in order.
    std::vector<std::string> afterElements;

    // What follows the count of the bytes, for an array of `elements`.
    [[nodiscard]] std::string tail(std::uint64_t elements) const
    {
        const std::string number = std::to_string(elements);
        std::string text = afterCount;
        for (const std::string& after : afterElements) {
            text.append(number).append(after);
        }
        return text;
    }
    // The longest tail, for numbers of up to `digits` digits.
    [[nodiscard]] std::size_t maxTailSize(std::size_t digits) const
    {
        std::size_t size = afterCount.size();
        for (const std::string& after : afterElements) {
            size += digits + after.size();
        }
        return size;
    }
};
CArrayClosingParts cArrayClosingParts(const CArrayDeclaration& declaration,
                                      std::string_view lineEnd);

// The text after the listing of `byteCount` bytes.
std::string cArrayClosing(const CArrayDeclaration& declaration, std::string_view lineEnd,
                          std::uint64_t byteCount);

// A header of the declarations alone, for the other files of a program: the array with its
// exact size, so that sizeof works there too, and NAME_len; where a 0 follows the bytes, the
// macro of nulTerminatedMacro(). Never for a static declaration.
std::string cArrayHeader(const CArrayDeclaration& declaration, std::string_view lineEnd,
                         std::uint64_t byteCount);

// The macro a header defines where a 0 follows the bytes of the array `name`.
std::string nulTerminatedMacro(std::string_view name);

// Whether a 0 byte must be listed after the bytes: the declaration's own, or one that stands in
// for an empty source, since C before C23 has no empty initializer, and a header declares no
// array of 0 elements for the assembler's either. NAME_len stays the byte count. String literals
// end in a 0 of their own.
bool needsTrailingZero(const CArrayDeclaration& declaration, std::uint64_t byteCount);

// A C and C++ identifier that a program can give its array: no keyword of either language, no
// name the compilers keep for themselves (__x, _X, a__b, nor x_, whose count would be x__len),
// no name that gcc's default GNU modes predefine as a macro, and not main.
bool isUsableArrayName(std::string_view text);

} // namespace octavel
