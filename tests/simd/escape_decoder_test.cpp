#include "conversion/simd/escape_decoder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace octavel {
namespace {

// Both ways must agree on every line of escapes, sound or not: whether all are sound, and then
// their bytes. A stray character stands where one goes out of range: a first digit of 4, a digit
// of 8, characters just below '0' and above '7', and bytes past ASCII.
TEST(EscapeDecoder, VectorsAgreeWithThePlainWayOnAnyText)
{
    static const std::string kStrays = "\\0347/89\"x\x80\xff";
    std::mt19937 generator(13);
    const EscapeDecoder vectors;
    const EscapeDecoder plain(Shuffles::Never);
    for (int round = 0; round < 4000; ++round) {
        std::uint8_t bytes[EscapeDecoder::kEscapes];
        std::string text;
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(generator());
            text += '\\';
            for (const int shift : {6, 3, 0}) {
                text += static_cast<char>('0' + (byte >> shift & 7));
            }
        }
        if (round % 4 != 0) {
            text[generator() % text.size()] = kStrays[generator() % kStrays.size()];
        }
        std::uint8_t fromVectors[EscapeDecoder::kEscapes];
        std::uint8_t fromPlain[EscapeDecoder::kEscapes];
        const bool sound = plain.decode(text.data(), fromPlain);
        ASSERT_EQ(vectors.decode(text.data(), fromVectors), sound) << text;
        if (sound) {
            ASSERT_EQ(std::memcmp(fromVectors, fromPlain, sizeof fromPlain), 0) << text;
        }
        if (round % 4 == 0) {
            ASSERT_TRUE(sound) << text;
            ASSERT_EQ(std::memcmp(fromPlain, bytes, sizeof bytes), 0) << text;
        }
    }
}

} // namespace
} // namespace octavel
