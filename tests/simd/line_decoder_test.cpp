/*
 * Decodes the same random text with two LineDecoders, one of them made with Shuffles::Never, and
 * demands the same result. lineOf builds a model line and notes where its digits stand. The test
 * makes both decoders from that model, then fills those places with random digits to get five
 * lines of text. Three rounds in four overwrite one character; the fourth stays whole and must
 * match in full, so two decoders that both reject good text fail too.
 */
#include "conversion/simd/line_decoder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace octavel {
namespace {

struct LineShape {
    // Two neighbouring indexes into `line` for each value, so half their number is the number of
    // values.
    std::string line;
    std::vector<std::size_t> digitPlaces;
};

// A line as it follows a full one: the line break, then the values with their prefix.
LineShape lineOf(std::size_t values, const std::string& lineBreak, const std::string& prefix)
{
    LineShape shape{lineBreak + prefix, {}};
    for (std::size_t value = 0; value < values; ++value) {
        if (value > 0) {
            shape.line += "," + prefix;
        }
        // Taken before "00" is appended, so the places are those of the two zeros. With "\r\n" and
        // "0x" the first value has 4 and 5, the next 9 and 10.
        shape.digitPlaces.push_back(shape.line.size());
        shape.digitPlaces.push_back(shape.line.size() + 1);
        shape.line += "00";
    }
    return shape;
}

// Both ways must agree on every text, damaged or not: how many lines match and their bytes.
TEST(LineDecoder, ShufflesAgreeWithThePlainWayOnAnyText)
{
    static const std::string kDigits = "0123456789ABCDEF";
    // Some strays are digits too, so an overwritten text may still match; only untouched rounds
    // can expect a full count.
    static const std::string kStrays = "0123456789ABCDEFabcdefGx,\r\n $";
    std::mt19937 generator(9);
    const LineShape shapes[] = {
        lineOf(8, "\r\n", "0x"),       lineOf(16, "\r\n", "0x"),  lineOf(32, "\n", ""),
        lineOf(16, ",\r\n  DB ", "$"), lineOf(24, "\r\n", "0x"),  lineOf(8, "\n", "0x0x0x0x0x0x"),
        lineOf(64, "\r\n", "0x"),      lineOf(1, "\r\n", "0x"),   lineOf(7, ",\n", "$"),
        lineOf(12, "\r\n", ""),        lineOf(100, "\r\n", "0x"),
    };
    for (const LineShape& shape : shapes) {
        const LineDecoder shuffled(shape.line, shape.digitPlaces);
        const LineDecoder plain(shape.line, shape.digitPlaces, Shuffles::Never);
        constexpr std::size_t kLines = 5;
        for (int round = 0; round < 400; ++round) {
            std::string text;
            for (std::size_t line = 0; line < kLines; ++line) {
                std::string next = shape.line;
                for (const std::size_t place : shape.digitPlaces) {
                    next[place] = kDigits[generator() % kDigits.size()];
                }
                text += next;
            }
            if (round % 4 != 0) {
                text[generator() % text.size()] = kStrays[generator() % kStrays.size()];
            }
            // Added after the stray is placed, so the damage lands in the lines and not in the
            // padding.
            text.append(LineDecoder::kSlack, '\0');
            const std::size_t values = shape.digitPlaces.size() / 2;
            std::vector<std::uint8_t> fromShuffles(kLines * values);
            std::vector<std::uint8_t> fromPlain(kLines * values);
            const std::size_t shuffledLines =
                shuffled.decode(text.data(), kLines, fromShuffles.data());
            const std::size_t plainLines = plain.decode(text.data(), kLines, fromPlain.data());
            ASSERT_EQ(shuffledLines, plainLines) << text;
            // Only the bytes of matched lines are compared: with 8 values a line and 2 lines
            // matched, 16 of the 40.
            fromShuffles.resize(plainLines * values);
            fromPlain.resize(plainLines * values);
            ASSERT_EQ(fromShuffles, fromPlain) << text;
            if (round % 4 == 0) {
                ASSERT_EQ(plainLines, kLines);
            }
        }
    }
}

} // namespace
} // namespace octavel
