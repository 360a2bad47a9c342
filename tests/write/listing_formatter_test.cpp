/*
 * Checks listing text against worked examples and against the reference listing, over many widths,
 * prefixes, suffixes, sizes and block lengths. The tests go through format(), which formats the
 * same bytes with and without shuffles, expects equal output and returns the plain one for
 * comparing. Each run makes its own formatter, because a formatter carries its place in the line
 * from one block to the next. Random bytes come from generators with fixed seeds, so that a
 * failure can be repeated.
 */
#include "conversion/write/listing_formatter.h"
#include "support/reference_listing.h"

#include <gtest/gtest.h>
#include <random>

namespace octavel {
namespace {

using testing::countingBytes;
using testing::referenceListing;

// Formats `bytes` in blocks of the given size, as the writer would.
std::string formatWith(Shuffles shuffles, const std::vector<std::uint8_t>& bytes,
                       const LineLayout& layout, std::size_t blockSize)
{
    ListingFormatter formatter(layout, shuffles);
    std::string text;
    // Without bytes no block is formatted and the text is closingText() alone, which the examples
    // expect to be empty.
    for (std::size_t start = 0; start < bytes.size(); start += blockSize) {
        // The last block is what remains: 5000 bytes in blocks of 33 end with one of 17.
        const std::span<const std::uint8_t> block =
            std::span(bytes).subspan(start, std::min(blockSize, bytes.size() - start));
        // maxTextSize() bounds the text of one block, and kSlack is room on top of it that
        // format() is given. The text itself must stay within the bound, which is checked below.
        std::vector<char> buffer(formatter.sizeBound().maxTextSize(block.size()) +
                                 ListingFormatter::kSlack);
        const char* end = formatter.format(block, buffer.data());
        EXPECT_LE(static_cast<std::size_t>(end - buffer.data()),
                  formatter.sizeBound().maxTextSize(block.size()));
        text.append(static_cast<const char*>(buffer.data()), end);
    }
    // A block cannot tell whether more bytes follow, and the end of a full line depends on that:
    // 16 bytes end in "0x0F" and a line end, 17 go on with "0x0F,". So the end of the listing is
    // asked for once, after the last block.
    text += formatter.closingText();
    return text;
}

// Both ways of formatting, which must agree to the byte.
std::string format(const std::vector<std::uint8_t>& bytes, const ListingSettings& settings,
                   std::size_t blockSize = 4096, LineEnd lineEnd = LineEnd::CrLf)
{
    const LineLayout layout(settings, lineEnd);
    std::string plain = formatWith(Shuffles::Never, bytes, layout, blockSize);
    EXPECT_EQ(formatWith(Shuffles::WhereAvailable, bytes, layout, blockSize), plain);
    return plain;
}

ListingSettings settingsWith(std::uint16_t bytePerLine, std::string linePrefix,
                             std::string valuePrefix, std::string lineSuffix)
{
    return ListingSettings{bytePerLine, std::move(linePrefix), std::move(valuePrefix),
                           std::move(lineSuffix)};
}

TEST(ListingFormatter, WritesTheWorkedExamples)
{
    const std::string first16 = "0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,"
                                "0x0C,0x0D,0x0E,0x0F";
    // Values in a line are joined by commas whatever the suffix is. The suffix stands only after a
    // full line that another line follows, so the last line never shows it: AB CD EF with suffix "
    // ;" ends right after $EF.
    const struct {
        std::vector<std::uint8_t> bytes;
        ListingSettings settings;
        std::string listing;
    } cases[] = {
        {{0x0A}, startupSettings(), "0x0A\r\n"},
        {{0x4D, 0x5A, 0x90}, startupSettings(), "0x4D,0x5A,0x90\r\n"},
        {countingBytes(16), startupSettings(), first16 + "\r\n"},
        {countingBytes(17), startupSettings(), first16 + ",\r\n0x10\r\n"},
        {countingBytes(17), resetSettings(), first16 + ";\r\n0x10\r\n"},
        {countingBytes(20), settingsWith(8, "", "", ""),
         "00,01,02,03,04,05,06,07\r\n08,09,0A,0B,0C,0D,0E,0F\r\n10,11,12,13\r\n"},
        {{0x00, 0x0F, 0x10, 0xFF}, settingsWith(8, "", "", ""), "00,0F,10,FF\r\n"},
        {{0xAB, 0xCD, 0xEF}, settingsWith(8, "\tdb ", "$", " ;"), "\tdb $AB,$CD,$EF\r\n"},
        {countingBytes(9), settingsWith(8, "<", "[", "]"),
         "<[00,[01,[02,[03,[04,[05,[06,[07]\r\n<[08\r\n"},
        {{}, startupSettings(), ""},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(format(example.bytes, example.settings), example.listing)
            << example.bytes.size() << " bytes, " << int(example.settings.bytesPerLine)
            << " per line";
    }
}

TEST(ListingFormatter, MatchesTheReferenceAroundEveryLineLength)
{
    const std::string longText(300, 'x');
    // The width of 16 is overwritten in the loop below; only the texts matter here. They cover
    // empty ones, ones of several bytes per character, very long ones, and value prefixes on both
    // sides of a length limit.
    const ListingSettings texts[] = {
        startupSettings(),
        resetSettings(),
        settingsWith(16, "", "", ""),
        settingsWith(16, "  .byte ", "0x", ""),
        settingsWith(16, "äöü ", "€", "; ß"),
        settingsWith(16, longText, longText, longText),
        settingsWith(16, "", "12345", ""),  // the longest value prefix of the fast path
        settingsWith(16, "", "123456", ""), // one past it
        settingsWith(16, "", "1234567890123", ""),
        settingsWith(16, "", "12345678901234", ""),
    };
    // Taken by value, since the loop writes each width into its copy.
    for (ListingSettings settings : texts) {
        for (const std::uint8_t perLine : kBytesPerLineChoices) {
            settings.bytesPerLine = perLine;
            for (const std::size_t size : {1UL, perLine - 1UL, std::size_t{perLine}, perLine + 1UL,
                                           2UL * perLine, 2UL * perLine + 1, 256UL}) {
                const std::vector<std::uint8_t> bytes = countingBytes(size);
                for (const auto& [lineEnd, text] :
                     {std::pair{LineEnd::CrLf, "\r\n"}, std::pair{LineEnd::Lf, "\n"}}) {
                    // The block size is larger than any of these sources, so each is formatted as
                    // one block.
                    EXPECT_EQ(format(bytes, settings, 4096, lineEnd),
                              referenceListing(bytes, settings, text))
                        << size << " bytes, " << int(perLine) << " per line, value prefix \""
                        << settings.valuePrefix << "\", line end "
                        << (text[0] == '\r' ? "CR LF" : "LF");
                }
            }
        }
    }
}

// Widths beyond the window's: short lines that the shuffles take several at a time, lines
// whose values are no multiple of 8, and long ones that repeat every 16 values.
TEST(ListingFormatter, MatchesTheReferenceAtAnyWidth)
{
    const ListingSettings texts[] = {
        startupSettings(),
        settingsWith(16, "", "", ""),
        settingsWith(16, "  .byte ", "$", " ;"),
        settingsWith(16, "", "(unsigned char)0x", ","),
        settingsWith(16, std::string(300, 'x'), "0x", ","),
    };
    // With blocks of 4096 a line of 4096 values ends exactly where its block does, while one of
    // 4095 shifts by a value with each block.
    constexpr std::uint16_t kWidths[] = {1, 2, 7, 12, 15, 17, 24, 100, 4095, 4096};
    std::mt19937 generator(4096);
    for (ListingSettings settings : texts) {
        for (const std::uint16_t perLine : kWidths) {
            settings.bytesPerLine = perLine;
            // One value into the second line, then 17 full lines and 5 values more: for a width of
            // 7 that is 8 and 124 bytes.
            for (const std::size_t size : {std::size_t{1}, std::size_t{perLine} + 1,
                                           std::size_t{17} * perLine + 5, std::size_t{20000}}) {
                std::vector<std::uint8_t> bytes(size);
                for (auto& byte : bytes) {
                    byte = static_cast<std::uint8_t>(generator());
                }
                // 333 is odd, so blocks end within lines: at 24 per line the first one stops 21
                // values into its fourteenth line.
                for (const std::size_t blockSize : {std::size_t{4096}, std::size_t{333}}) {
                    EXPECT_EQ(format(bytes, settings, blockSize, LineEnd::Lf),
                              referenceListing(bytes, settings, "\n"))
                        << size << " bytes, " << perLine << " per line, blocks of " << blockSize
                        << ", value prefix \"" << settings.valuePrefix << "\"";
                }
            }
        }
    }
}

// Blocks end anywhere, mid-line included; the listing must not depend on where.
TEST(ListingFormatter, DoesNotDependOnWhereBlocksEnd)
{
    std::mt19937 generator(20261222);
    std::vector<std::uint8_t> bytes(5000);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    for (const std::uint8_t perLine : kBytesPerLineChoices) {
        const ListingSettings settings = settingsWith(perLine, "L:", "0x", ";");
        const std::string expected = referenceListing(bytes, settings);
        // Blocks of 1 make the formatter resume after each byte; 15, 16 and 17 end just before, at
        // and just after 16 values, and 33 goes one past 32.
        for (const std::size_t blockSize : {1UL, 7UL, 15UL, 16UL, 17UL, 33UL, 1000UL}) {
            EXPECT_EQ(format(bytes, settings, blockSize), expected)
                << "blocks of " << blockSize << ", " << int(perLine) << " per line";
        }
    }
}

} // namespace
} // namespace octavel
