/*
 * Splits text into UTF-8 sequences and copies or escapes each in turn. The loop in
 * escapeControlCharacters measures the front of what is left with sequenceLength: 0 means a stray
 * byte to escape alone, while any other length is checked with isControl and then escaped or
 * copied whole.
 */
#include "terminal_text.h"

#include <cstdint>

namespace octavel::cli {

namespace {

void appendEscape(std::string& text, std::uint8_t byte)
{
    switch (byte) {
    case '\a':
        text += "\\a";
        return;
    case '\b':
        text += "\\b";
        return;
    case '\t':
        text += "\\t";
        return;
    case '\n':
        text += "\\n";
        return;
    case '\v':
        text += "\\v";
        return;
    case '\f':
        text += "\\f";
        return;
    case '\r':
        text += "\\r";
        return;
    case '\\':
        text += "\\\\";
        return;
    default:
        // Three octal digits every time, so that a digit following in the text cannot be read as
        // part of the escape: 0x1B gives \033.
        text += '\\';
        text += static_cast<char>('0' + (byte >> 6));
        text += static_cast<char>('0' + ((byte >> 3) & 7));
        text += static_cast<char>('0' + (byte & 7));
        return;
    }
}

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 if there is none.
std::size_t sequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const auto isContinuation = [&](std::size_t i) {
        return i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    // Needs a non-empty `text`, which the caller's loop condition ensures.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF are not well-formed.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return isContinuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 80 to E0 9F would be overlong, as two bytes reach U+07FF; ED A0 onwards would be
        // surrogates, from U+D800.
        if (!isContinuation(1) || !isContinuation(2) || (lead == 0xE0 && byte(1) < 0xA0) ||
            (lead == 0xED && byte(1) >= 0xA0)) {
            return 0;
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 90 begins at U+10000, and F4 90 would already be U+110000.
        if (!isContinuation(1) || !isContinuation(2) || !isContinuation(3) ||
            (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

bool isControl(std::string_view sequence)
{
    const auto lead = static_cast<std::uint8_t>(sequence[0]);
    if (sequence.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    // U+0080 to U+009F are C2 80 to C2 9F.
    return sequence.size() == 2 && lead == 0xC2 && static_cast<std::uint8_t>(sequence[1]) < 0xA0;
}

} // namespace

std::string escapeControlCharacters(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            appendEscape(escaped, static_cast<std::uint8_t>(text[0]));
            // Dropping one byte only keeps a good character after a broken one: C3 41 becomes
            // \303A.
            text.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = text.substr(0, length);
        if (isControl(sequence) || sequence == "\\") {
            // A C1 control has two bytes, and both are escaped: U+0085 becomes \302\205.
            for (const char byte : sequence) {
                appendEscape(escaped, static_cast<std::uint8_t>(byte));
            }
        } else {
            escaped += sequence;
        }
        text.remove_prefix(length);
    }
    return escaped;
}

} // namespace octavel::cli
