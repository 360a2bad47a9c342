/*
 * Holds two PatternDecoders, one made with Shuffles::Never, to the same count and bytes on random
 * text. pieceOf gives the repeating piece and its digit places, from which both decoders and the
 * text are made. A round decodes a random number of the 37 pieces, none included. One character is
 * overwritten in three rounds of four; in the others the count must equal the number asked for.
 */
#include "conversion/simd/pattern_decoder.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace octavel {
namespace {

struct Piece {
    std::string text;
    std::vector<std::size_t> digitPlaces;
};

// `values` values, each after `before`, after `lead` the first.
Piece pieceOf(std::size_t values, const std::string& lead, const std::string& before)
{
    Piece piece{lead, {}};
    for (std::size_t value = 0; value < values; ++value) {
        // The first value follows `lead` alone, so a piece of one value has no `before`. With ",\n
        // 0x" and ", 0x" the digits stand at 6 and 7, then at 12 and 13.
        piece.text += value == 0 ? "" : before;
        piece.digitPlaces.push_back(piece.text.size());
        piece.digitPlaces.push_back(piece.text.size() + 1);
        piece.text += "00";
    }
    return piece;
}

// Both ways must agree on every text, damaged or not: how many pieces match and their bytes.
TEST(PatternDecoder, ShufflesAgreeWithThePlainWayOnAnyText)
{
    // Digits of both cases are mixed here, even within one value, and an untouched text must still
    // match.
    static const std::string kDigits = "0123456789ABCDEFabcdef";
    // '/', ':', '@', 'G', '`' and 'g' are the direct neighbours of the digit ranges in ASCII,
    // where a range check off by one would show.
    static const std::string kStrays = "0123456789ABCDEFabcdefGgx/:@`,\r\n \x80";
    std::mt19937 generator(9);
    const Piece pieces[] = {
        pieceOf(1, "", ""),
        pieceOf(1, " ", ""),
        pieceOf(1, ", 0x", ""),
        pieceOf(12, ",\n  0x", ", 0x"),
        pieceOf(30, "\n", ""),
        pieceOf(16, "\n ", " "),
        pieceOf(16, ",\r\n0x", ",0x"),
        pieceOf(3, "; $", ", $"),
        pieceOf(200, "\n", " "),
        pieceOf(7, ",\n", ","),
    };
    for (const Piece& piece : pieces) {
        const PatternDecoder shuffled(piece.text, piece.digitPlaces);
        const PatternDecoder plain(piece.text, piece.digitPlaces, Shuffles::Never);
        constexpr std::size_t kPieces = 37;
        for (int round = 0; round < 200; ++round) {
            std::string text;
            for (std::size_t i = 0; i < kPieces; ++i) {
                std::string next = piece.text;
                for (const std::size_t place : piece.digitPlaces) {
                    next[place] = kDigits[generator() % kDigits.size()];
                }
                text += next;
            }
            if (round % 4 != 0) {
                text[generator() % text.size()] = kStrays[generator() % kStrays.size()];
            }
            text.append(PatternDecoder::kSlack, '\0');
            const std::size_t values = piece.digitPlaces.size() / 2;
            std::vector<std::uint8_t> fromShuffles(kPieces * values);
            std::vector<std::uint8_t> fromPlain(kPieces * values);
            // From 0 to 37, while the text always holds 37 pieces, so more text, and perhaps the
            // stray, can follow the last piece asked for.
            const std::size_t count = generator() % (kPieces + 1);
            const std::size_t shuffledPieces =
                shuffled.decode(text.data(), count, fromShuffles.data());
            const std::size_t plainPieces = plain.decode(text.data(), count, fromPlain.data());
            ASSERT_EQ(shuffledPieces, plainPieces) << text;
            // Cuts both buffers to the matched pieces, since what lies behind them is not
            // compared.
            fromShuffles.resize(plainPieces * values);
            fromPlain.resize(plainPieces * values);
            ASSERT_EQ(fromShuffles, fromPlain) << text;
            if (round % 4 == 0) {
                ASSERT_EQ(plainPieces, count);
            }
        }
    }
}

} // namespace
} // namespace octavel
