#pragma once

#include "conversion/format/string_literal_form.h"
#include "conversion/simd/shuffles.h"

#include <cstddef>
#include <cstdint>

namespace octavel {

// Reads back the escapes of a full line of string literals as Octavel writes them: a backslash
// and three octal digits, the first 0 to 3, for each of the line's bytes. Where the processor has
// SSE4.1, four escapes at a time; otherwise one.
class EscapeDecoder {
public:
    static constexpr std::size_t kEscapes = string_literal_form::kBytesPerLine;
    static constexpr std::size_t kTextSize = kEscapes * string_literal_form::kEscapeSize;

    explicit EscapeDecoder(Shuffles shuffles = Shuffles::WhereAvailable);

    // Decodes the kTextSize characters at `text` into kEscapes bytes, where all are sound
    // escapes; `bytes` holds anything where they are not.
    bool decode(const char* text, std::uint8_t* bytes) const
    {
        return vectors_ ? decodeVectors(text, bytes) : decodePlain(text, bytes);
    }

private:
    static bool decodePlain(const char* text, std::uint8_t* bytes);
    static bool decodeVectors(const char* text, std::uint8_t* bytes);

    bool vectors_;
};

} // namespace octavel
