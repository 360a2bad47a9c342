/*
 * Reads listings back into bytes and checks both outcomes: a sound listing gives the bytes it was
 * written from, a damaged one a fault with its exact line, column and wording. Formats are drawn
 * at random or built by small helpers; the text comes from the writer, from a reference or from
 * literals, and readBack or readListing turns it into a result and the bytes written. Reading on
 * worker threads is held against reading on the calling thread alone. The last tests go through
 * runReverse with files, where a refusal must leave the old target in place.
 */
#include "conversion/base/messages.h"
#include "conversion/format/assembler_source.h"
#include "conversion/format/c_array_declaration.h"
#include "conversion/read/read_listing.h"
#include "conversion/run/conversion_run.h"
#include "conversion/run/reverse_run.h"
#include "conversion/write/listing_writer.h"
#include "support/listing_reading.h"
#include "support/memory_streams.h"
#include "support/old_target_fixture.h"
#include "support/reference_listing.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace octavel {
namespace {

using testing::asBytes;
using testing::asText;
using testing::listingOf;
using testing::MemorySink;
using testing::MemorySource;
using testing::randomBytes;
using testing::Read;
using testing::readBack;
using testing::readFile;
using testing::referenceListing;
using testing::WholeReadsSource;
using testing::writeFile;

// Texts that resemble the listing's own parts, to trip a reader that guesses.
std::string randomText(std::mt19937& generator)
{
    static const std::string kPieces[] = {"",   "",   "0x", ",",    ";", " ",  "0", "A",
                                          "\t", "};", "\n", "\r\n", "x", "0X", "$", "const"};
    std::string text;
    // Up to two pieces are joined, so parts can also form by accident: "0" and "x" make "0x", and
    // "0x" twice makes a prefix that begins like itself. No piece drawn gives the empty text.
    for (std::size_t count = generator() % 3; count > 0; --count) {
        text += kPieces[generator() % std::size(kPieces)];
    }
    return text;
}

// Draws each setting on its own, without sorting out odd combinations: a line prefix may equal the
// value prefix, and a suffix may hold a line end. The reader has to follow the format given, as it
// cannot tell the parts by their look.
ListingFormat randomFormat(std::mt19937& generator)
{
    ListingFormat format;
    format.settings.bytesPerLine = kBytesPerLineChoices[generator() % 3];
    format.settings.linePrefix = randomText(generator);
    format.settings.valuePrefix = randomText(generator);
    format.settings.lineSuffix = randomText(generator);
    format.lineEnd = generator() % 2 == 0 ? LineEnd::CrLf : LineEnd::Lf;
    if (generator() % 2 == 0) {
        // Values is listed twice, so it comes up in half of the declared formats and each of the
        // other two forms in a quarter.
        constexpr CArrayDeclaration::Form kForms[] = {
            CArrayDeclaration::Form::StringLiterals, CArrayDeclaration::Form::Values,
            CArrayDeclaration::Form::Values, CArrayDeclaration::Form::Assembler};
        // Initializers in braces are evaluated in the order written, so the draws fall to the same
        // fields on each run with the same seed.
        format.declaration =
            CArrayDeclaration{.name = "data",
                              .form = kForms[generator() % std::size(kForms)],
                              .isStatic = generator() % 2 == 0,
                              .isMutable = generator() % 2 == 0,
                              .lengthType = kLengthTypeNames[generator() % 4].type,
                              .alignment = generator() % 2 == 0 ? 0 : std::size_t{16},
                              .appendNul = generator() % 2 == 0};
    }
    return format;
}

// The read was refused where and as `damaged` says.
template <typename Damaged> void expectFault(const Read& read, const Damaged& damaged)
{
    // The parameter is a template because the tables of the tests are unnamed local structs. A row
    // needs the members line, column, expected and found; whatever else it holds is ignored.
    EXPECT_EQ(read.result.failure, ListingReadResult::Failure::Fault);
    EXPECT_EQ(read.result.fault.line, damaged.line);
    EXPECT_EQ(read.result.fault.column, damaged.column);
    EXPECT_EQ(read.result.fault.expected, damaged.expected);
    EXPECT_EQ(read.result.fault.found, damaged.found);
}

// A listing without end, as of a file that another program keeps writing: `first`, then `line`
// over and over.
class EndlessListing final : public ByteSource {
public:
    EndlessListing(std::string first, std::string line)
        : first_(std::move(first)), line_(std::move(line))
    {
    }
    ReadResult read(std::span<std::uint8_t> buffer) override
    {
        // Reading in sequence is readAt at the current position, which then moves on by the bytes
        // given. Both ways of reading thus see the same text at the same offset.
        const ReadResult read = readAt(position_, buffer);
        position_ += read.bytes;
        return read;
    }
    // There is no end to run into, so a skip of any length succeeds and just moves the position.
    bool seekForward(std::uint64_t count) override
    {
        position_ += count;
        return true;
    }
    [[nodiscard]] bool readsAt() const override { return true; }
    // Works from the offset alone and leaves position_ untouched, so reads at several offsets do
    // not disturb one another or the reading in sequence.
    [[nodiscard]] ReadResult readAt(std::uint64_t offset,
                                    std::span<std::uint8_t> buffer) const override
    {
        for (std::size_t i = 0; i < buffer.size(); ++i, ++offset) {
            // Past `first` the offset wraps around in `line`: with 5 characters in first_ and 7 in
            // line_, offset 13 gives (13 - 5) % 7 = 1, the second character of line_. line_ must
            // not be empty, or the remainder would divide by zero.
            buffer[i] = static_cast<std::uint8_t>(
                offset < first_.size() ? first_[offset]
                                       : line_[(offset - first_.size()) % line_.size()]);
        }
        // The buffer is filled to its end with no error, so a reader sees neither the end of the
        // text nor a short read here.
        return {buffer.size(), {}};
    }

private:
    std::string first_;
    std::string line_;
    std::uint64_t position_ = 0;
};

TEST(ListingReader, ReadsBackWhatTheWriterWritesForAnyFormatAndSize)
{
    std::mt19937 generator(11);
    for (int round = 0; round < 300; ++round) {
        const ListingFormat format = randomFormat(generator);
        const std::size_t perLine = format.settings.bytesPerLine;
        // The sizes stand around the end of a line, where a separator turns into a suffix and a
        // line end: one byte less than a line, a full line, one more. The empty input and a random
        // size below 70000 are added to them.
        const std::size_t sizes[] = {0,
                                     1,
                                     perLine - 1,
                                     perLine,
                                     perLine + 1,
                                     2 * perLine,
                                     5 * perLine + 3,
                                     4097,
                                     generator() % 70000};
        for (const std::size_t size : sizes) {
            const std::vector<std::uint8_t> bytes = randomBytes(generator, size);
            const std::string listing = listingOf(bytes, format);
            // The reference is compared just for plain listings, as it is given settings and a
            // line end but no declaration. Declared formats are checked by reading them back
            // alone.
            if (!format.declaration) {
                ASSERT_EQ(listing, referenceListing(bytes, format.settings,
                                                    format.lineEnd == LineEnd::Lf ? "\n" : "\r\n"));
            }
            const Read read = readBack(listing, format);
            ASSERT_EQ(read.result.failure, ListingReadResult::Failure::None)
                << "size " << size << " round " << round << ": line " << read.result.fault.line
                << " column " << read.result.fault.column << " expected "
                << read.result.fault.expected << " found " << read.result.fault.found;
            ASSERT_EQ(read.bytes, asText(bytes)) << "size " << size << " round " << round;
            // The count is of the source's bytes. A 00 that appendNul adds to the listing is not
            // in it, although half of the declared formats have one.
            EXPECT_EQ(read.result.bytesWritten, size);
        }
    }
}

// Widths beyond the window's, the decoder's plain way among them: the writer's listing is the
// reference's, it reads back, and a stray character in its last line is found where it stands.
TEST(ListingReader, ReadsBackAnyWidth)
{
    std::mt19937 generator(12);
    constexpr std::uint16_t kWidths[] = {1, 7, 12, 100, 4096};
    for (const std::uint16_t width : kWidths) {
        // The settings are copied in each round, since their width is overwritten in the next
        // line. The second set has a line prefix and another suffix, so lines also differ in how
        // they begin and end.
        for (ListingSettings settings : {startupSettings(), ListingSettings{16, "DB ", "$", ";"}}) {
            settings.bytesPerLine = width;
            const ListingFormat format(settings);
            // For a width of 7 these are 1, 8, 23 and 20000 bytes: a line begun, one value past a
            // full line, two values past three full lines, and many lines.
            for (const std::size_t size : {std::size_t{1}, std::size_t{width} + 1,
                                           std::size_t{3} * width + 2, std::size_t{20000}}) {
                const std::vector<std::uint8_t> bytes = randomBytes(generator, size);
                const std::string listing = listingOf(bytes, format);
                ASSERT_EQ(listing, referenceListing(bytes, settings));
                const Read read = readBack(listing, format);
                EXPECT_EQ(read.result.failure, ListingReadResult::Failure::None)
                    << width << " per line, " << size << " bytes: line " << read.result.fault.line
                    << " column " << read.result.fault.column;
                EXPECT_EQ(read.bytes, asText(bytes)) << width << " per line, " << size << " bytes";

                std::string damaged = listing;
                // The listing ends in CR LF, so size() - 3 is the last character before them. The
                // search starts there and finds the LF of the line before; if there is just one
                // line it gives npos, and npos + 1 wraps to 0, the start of the text.
                const std::size_t lastLine = damaged.rfind('\n', damaged.size() - 3) + 1;
                const std::size_t digit = damaged.size() - 3;
                damaged[digit] = 'G';
                const Read refused = readBack(damaged, format);
                EXPECT_EQ(refused.result.failure, ListingReadResult::Failure::Fault);
                // The number of lines, rounded up: 23 bytes at a width of 7 give (23 + 6) / 7 = 4,
                // the line that was damaged.
                EXPECT_EQ(refused.result.fault.line, (size + width - 1) / width);
                EXPECT_EQ(refused.result.fault.column, digit - lastLine + 1);
                EXPECT_EQ(refused.result.fault.found, "\"G\"");
            }
        }
    }
}

TEST(ListingReader, ReadsBackAFewMebibytesInWholeReads)
{
    std::mt19937 generator(5);
    // Three times 2^20 bytes, and a listing several times as long, since each byte takes two
    // digits, a prefix and a separator.
    const std::vector<std::uint8_t> bytes = randomBytes(generator, std::size_t{3} << 20);
    const std::string listing = referenceListing(bytes, startupSettings());
    WholeReadsSource source(asBytes(listing), true);
    MemorySink sink;
    // No ReadingThreads are passed here, so readListing works with its own default, whereas the
    // tests of threads below set workers and block size themselves.
    const ListingReadResult result =
        readListing(source, sink, ListingFormat(), ListingReading::Strict);
    EXPECT_EQ(result.failure, ListingReadResult::Failure::None);
    EXPECT_EQ(sink.text_, asText(bytes));
}

// LF is set because the tests put the expected text together with "\n", and strict reading takes
// no other line end than the format's.
ListingFormat withDeclaration(bool appendNul = false)
{
    ListingFormat format;
    format.lineEnd = LineEnd::Lf;
    format.declaration = CArrayDeclaration{.name = "data", .appendNul = appendNul};
    return format;
}

// Bare pairs of digits with commas, eight to a line. Without a prefix a value begins with its
// first digit, so the faults expected for it name a hex digit or a line end.
ListingFormat plain()
{
    ListingFormat format;
    format.settings = {8, "", "", ""};
    return format;
}

TEST(ListingReader, NamesTheLineAndColumnOfWhatStrictReadingRefuses)
{
    const std::string declared = cArrayOpening(*withDeclaration().declaration, "\n");
    // The line of the first value, as one line begins after each LF of the opening. Rows count on
    // from it, so they stay right if the opening gains or loses a line.
    const std::uint64_t after =
        1 + static_cast<std::uint64_t>(std::count(declared.begin(), declared.end(), '\n'));
    // The text after the count, with the array's size in it twice, once in each branch. Its first
    // check is line after + 4, since the brace, the count and the #ifdef follow the value; the
    // size begins at column 33, after the 32 characters of "extern const unsigned char data[".
    const auto sizeCheck = [](const std::string& elements) {
        const std::string check = "extern const unsigned char data[" + elements + "];\n";
        return "#ifdef OCTAVEL_DECLARES_data\n" + check + "#endif\n#else\n" + check + "#endif\n";
    };
    // With appendNul two numbers differ on purpose: for 0x01,0x00 the count is 1, the bytes of the
    // data, but the array's size is 2, its elements. The row that has 1 for both is refused at the
    // size.
    const struct {
        std::string listing;
        ListingFormat format;
        std::uint64_t line;
        std::uint64_t column;
        std::string expected;
        std::string found;
    } cases[] = {
        {"0x01,0xG2\r\n", ListingFormat(), 1, 8, "a hex digit", "\"G\""},
        {"0x01,0x2a\r\n", ListingFormat(), 1, 9, "a hex digit", "\"a\""},
        {"0x01,0x02", ListingFormat(), 1, 10, "\",\" or CR", "the end of the listing"},
        {"0x01,0x0", ListingFormat(), 1, 9, "a hex digit", "the end of the listing"},
        {"0x01,,0x02\r\n", ListingFormat(), 1, 6, "\"0\"", "\",\""},
        {"0x01 0x02\r\n", ListingFormat(), 1, 5, "\",\" or CR", "\" \""},
        {"0x01\r\n\r\n", ListingFormat(), 2, 1, "the end of the listing", "CR"},
        {"0x01\n", ListingFormat(), 1, 5, "\",\" or CR", "LF"},
        {"01,02,03,04,05,06,07,08,09\r\n", plain(), 1, 24, "CR", "\",\""},
        {"01,02,03\r\n04\r\n", plain(), 2, 1, "the end of the listing", "\"0\""},
        {"01,02,03,04,05,06,07,08\r\n\x80", plain(), 2, 1, "a hex digit or the end of the listing",
         "the byte 0x80"},
        {"\r\n", ListingFormat(), 1, 1, "\"0\"", "CR"},
        {"", withDeclaration(), 1, 1, "\"#\"", "the end of the listing"},
        {declared + "0x01\n};\nconst unsigned long long data_len = 21ULL;\n" + sizeCheck("1"),
         withDeclaration(), after + 2, 37, "the number of bytes, 1", "\"21\""},
        {declared + "0x01\n};\nconst unsigned long long data_len = 1ULL;\n" + sizeCheck("1") + "x",
         withDeclaration(), after + 9, 1, "the end of the listing", "\"x\""},
        {declared + "0x01\n};\nconst unsigned long long data_len = 1ULL", withDeclaration(),
         after + 2, 41, "\";\"", "the end of the listing"},
        // The array's size in the check of a second text must be the elements listed.
        {declared + "0x01\n};\nconst unsigned long long data_len = 1ULL;\n" + sizeCheck("2"),
         withDeclaration(), after + 4, 33, "\"1\"", "\"2\""},
        {declared + "0x01,0x00\n};\nconst unsigned long long data_len = 1ULL;\n" + sizeCheck("1"),
         withDeclaration(true), after + 4, 33, "\"2\"", "\"1\""},
        {declared + "0x01\n};\nconst unsigned long long data_len = 0ULL;\n" + sizeCheck("1"),
         withDeclaration(true), after, 4, "the value 00 that --nul appends", "\"1\""},
        {declared + "0xF0\n};\nconst unsigned long long data_len = 0ULL;\n" + sizeCheck("1"),
         withDeclaration(true), after, 3, "the value 00 that --nul appends", "\"F\""},
        // A count of every value says that the 0 is missing, not that the count is wrong.
        {declared + "0x01,0x02\n};\nconst unsigned long long data_len = 2ULL;\n" + sizeCheck("2"),
         withDeclaration(true), after, 10, "the value 00 that --nul appends", "LF"},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.listing);
        expectFault(readBack(damaged.listing, damaged.format), damaged);
    }
}

// A listing read back under another name fails at its first line, and a bare "expected b, found s"
// would say little. When nothing but the name differs, the fault tells both names and the option
// that would fit.
TEST(ListingReader, SaysWhereOnlyTheArraysNameDiffers)
{
    const struct {
        CArrayDeclaration::Form form;
        std::string option;
    } forms[] = {{CArrayDeclaration::Form::Values, "--c-array"},
                 {CArrayDeclaration::Form::StringLiterals, "--c-string"}};
    for (const auto& [form, option] : forms) {
        ListingFormat written = withDeclaration();
        written.declaration->name = "s_bin";
        written.declaration->form = form;
        const std::string listing = listingOf(asBytes("AB"), written);
        // A copy of the format that the listing was written with, so that the name is the one
        // difference between the text and what the reader expects.
        ListingFormat expected = written;
        expected.declaration->name = "back_bin";
        const Read read = readBack(listing, expected);
        EXPECT_EQ(read.result.failure, ListingReadResult::Failure::Fault);
        EXPECT_EQ(read.result.fault.line, 1U);
        EXPECT_EQ(read.result.fault.column, 25U);
        EXPECT_EQ(read.result.fault.problem, "the array is called \"s_bin\", NAME \"back_bin\" was "
                                             "expected; give " +
                                                 option + "=s_bin");
        // Where more than the name differs, the first character that does is named.
        expected.declaration->isStatic = true;
        // The listing is the same as before; isStatic now makes the expected text differ in a
        // second place. The fault falls back to the first character that differs, the "b" of
        // back_bin against the "s" of s_bin.
        const Read other = readBack(listing, expected);
        EXPECT_EQ(other.result.fault.problem, "");
        EXPECT_EQ(other.result.fault.expected, "\"b\"");
        EXPECT_EQ(other.result.fault.found, "\"s\"");
    }
}

// There is no line end for the suffix to stand at.
TEST(ListingReader, ReadsAListingOfOneLineWhoseSuffixLooksLikeAValue)
{
    for (const ListingReading reading : {ListingReading::Strict, ListingReading::Lenient}) {
        for (const std::string suffix : {"0x41", ",0x41", "41"}) {
            // Two values do not fill a line of 16, so the suffix has no place in this text. If it
            // were looked for anyway, "0x41" would match the first value and ",0x41" could be
            // taken for a separator with the value after it.
            const Read read =
                readBack("0x41,0x42\r\n", ListingFormat({16, "", "0x", suffix}), reading);
            EXPECT_EQ(read.result.failure, ListingReadResult::Failure::None) << suffix;
            EXPECT_EQ(read.bytes, "AB") << suffix;
        }
    }
}

TEST(ListingReader, NamesTheLineAndColumnOfWhatStringLiteralsGetWrong)
{
    ListingFormat format = withDeclaration();
    format.declaration->form = CArrayDeclaration::Form::StringLiterals;
    const std::string opening = cArrayOpening(*format.declaration, "\n");
    // The closing comes in two parts because the count stands between them: beforeCount leads up
    // to it, and tail(n) is what follows for an array of n elements. A row can thus pair any count
    // with any size.
    const CArrayClosingParts parts = cArrayClosingParts(*format.declaration, "\n");
    const std::string& closing = parts.beforeCount;
    // What follows the count of one byte: the array's elements are the byte and the 0.
    const std::string popped = parts.tail(2);
    // A full line is 64 escapes of four characters between quotes; \101 is octal for 65, 'A'. Any
    // line but the last must be this long, so rows that need a second line start with it.
    const std::string fullLine = [] {
        std::string line = "\"";
        for (int i = 0; i < 64; ++i) {
            line += "\\101";
        }
        return line + "\"\n";
    }();
    const std::uint64_t after =
        1 + static_cast<std::uint64_t>(std::count(opening.begin(), opening.end(), '\n'));
    // Columns follow from the escapes' fixed width. fullLine.substr(0, 97) is the quote and 24
    // escapes of four characters, so the text ends at a whole escape and column 98 may hold
    // another one or the closing quote.
    const struct {
        std::string listing;
        std::uint64_t line;
        std::uint64_t column;
        std::string expected;
        std::string found;
    } cases[] = {
        {opening + "\"\\101\"\n" + closing + "1" + popped + "\n", after + 12, 1,
         "the end of the listing", "LF"},
        {opening + "\"\\101\"\n" + closing + "21" + popped, after + 2, 37, "the number of bytes, 1",
         "\"21\""},
        {opening + "\"\\101\"\n" + closing + "1" + parts.tail(1), after + 7, 33, "\"2\"", "\"1\""},
        {opening + "\"\\401\"\n" + closing + "1" + popped, after, 3, "an octal digit from 0 to 3",
         "\"4\""},
        {opening + "\"\\18\"\n" + closing + "1" + popped, after, 4, "an octal digit", "\"8\""},
        {opening + "\"\\x41\"\n" + closing + "1" + popped, after, 3, "an octal digit from 0 to 3",
         "\"x\""},
        {opening + "\"A\"\n" + closing + "1" + popped, after, 2, "\"\\\" or \"\"\"", "\"A\""},
        {opening + "\"\\101\"\r\n" + closing + "1" + popped, after, 7, "LF", "CR"},
        // Every line but the last is full, and an empty literal stands only for no bytes.
        {opening + "\"\\101\"\n\"\\102\"\n" + closing + "2" + popped, after + 1, 1, "\";\"",
         "\"\"\""},
        {opening + fullLine + "\"\"\n" + closing + "64" + popped, after + 1, 2, "\"\\\"", "\"\"\""},
        {opening + fullLine + "x", after + 1, 1, "\"\"\" or \";\"", "\"x\""},
        {opening + fullLine.substr(0, 97), after, 98, "\"\\\" or \"\"\"", "the end of the listing"},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.listing);
        expectFault(readBack(damaged.listing, format), damaged);
    }
}

// An assembler source is read as octavel-cli writes it, with the settings it was written with.
TEST(ListingReader, NamesTheLineAndColumnOfWhatAnAssemblerSourceGetsWrong)
{
    // Starts from the assembler's own default settings, because the directive before the values is
    // part of them: a line without it is refused at its first character, where "." is expected.
    const auto assembler = [](bool appendNul) {
        ListingFormat format(assembler_source::defaultSettings());
        format.lineEnd = LineEnd::Lf;
        format.declaration = CArrayDeclaration{
            .name = "data", .form = CArrayDeclaration::Form::Assembler, .appendNul = appendNul};
        return format;
    };
    const std::string opening = ".section .rodata\n.globl data\n.type data, %object\ndata:\n";
    const auto closing = [](const std::string& count) {
        return ".size data, . - data\n.globl data_len\n.type data_len, %object\n.balign 8\n"
               "data_len:\n.8byte " +
               count + "\n.size data_len, . - data_len\n.section .note.GNU-stack,\"\",%progbits\n";
    };
    // In the row with appendNul the value 0x01 is refused at column 10: its first digit 0 still
    // agrees with the 00 that must come last, its second does not.
    const struct {
        std::string listing;
        bool appendNul;
        std::uint64_t line;
        std::uint64_t column;
        std::string expected;
        std::string found;
    } cases[] = {
        {opening + ".byte 0x01,0x02\n" + closing("3"), false, 11, 8, "the number of bytes, 2",
         "\"3\""},
        {opening + ".byte 0x01,0x02,\n" + closing("2"), false, 5, 17, "\"0\"", "LF"},
        {opening + "0x01\n" + closing("1"), false, 5, 1, "\".\"", "\"0\""},
        {opening + ".byte 0x01\n" + closing("1").substr(0, closing("1").rfind(".section")), false,
         13, 1, "\".\"", "the end of the listing"},
        {opening + ".byte 0x01\n" + closing("1") + "\n", false, 14, 1, "the end of the listing",
         "LF"},
        {cArrayOpening(CArrayDeclaration{.name = "data"}, "\n"), false, 1, 1, "\".\"", "\"#\""},
        {opening + ".byte 0x01\n" + closing("0"), true, 5, 10, "the value 00 that --nul appends",
         "\"1\""},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.listing);
        expectFault(readBack(damaged.listing, assembler(damaged.appendNul)), damaged);
    }
    // And the text without damage is the writer's own.
    EXPECT_EQ(listingOf({1, 2}, assembler(false)), opening + ".byte 0x01,0x02\n" + closing("2"));
}

TEST(ListingReader, StopsWhereReadingOrWritingFails)
{
    const std::string listing = referenceListing(testing::countingBytes(100), startupSettings());
    // A read that fails is a read failure, not a fault of the listing, even where the text
    // read so far is a whole listing or is cut in the middle of a value.
    for (const std::size_t size : {listing.size(), std::size_t{50}}) {
        // Both modes are tried with a whole listing and with a part of one. A reader that took the
        // failed read for the end of the text would report success in the first case and a fault
        // in the second.
        for (const ListingReading reading : {ListingReading::Strict, ListingReading::Lenient}) {
            MemorySource failing(asBytes(listing.substr(0, size)),
                                 std::make_error_code(std::errc::io_error));
            MemorySink sink;
            EXPECT_EQ(readListing(failing, sink, ListingFormat(), reading).failure,
                      ListingReadResult::Failure::Read)
                << size;
        }
    }
    // Beyond a fault, text that cannot be read is never reached on one thread; on several, the
    // worker of the next block of 1 MiB may read it first, and the fault still comes first.
    std::string damaged = referenceListing(testing::countingBytes(300000), startupSettings());
    // The position is below 1048576, so the fault lies in the first block of 1 MiB. The text is
    // cut at 1100000, so the failing read comes in the second block, which another worker may
    // reach earlier.
    damaged[1000000] = 'G';
    for (const ReadingThreads threads :
         {ReadingThreads{.workers = 0}, ReadingThreads{.workers = 2, .blockSize = 1 << 20}}) {
        MemorySource failing(asBytes(damaged.substr(0, 1100000)),
                             std::make_error_code(std::errc::io_error));
        MemorySink sink;
        EXPECT_EQ(readListing(failing, sink, ListingFormat(), ListingReading::Strict, {}, threads)
                      .failure,
                  ListingReadResult::Failure::Fault)
            << threads.workers << " workers";
    }
    // The sink takes 10 bytes and the listing holds 100, so the write has to fail partway. The
    // sink's error must come through unchanged in the result.
    MemorySink full(10);
    MemorySource whole(asBytes(listing));
    const ListingReadResult written =
        readListing(whole, full, ListingFormat(), ListingReading::Strict);
    EXPECT_EQ(written.failure, ListingReadResult::Failure::Write);
    EXPECT_EQ(written.error, std::make_error_code(std::errc::no_space_on_device));
}

// Strict reading on threads, in blocks of four pieces each, against the plain way on this
// thread alone: the listing damaged in each of its lines in turn, so that a fault stands in every
// block and piece and at each boundary, alone and before a second one further on, which must not
// count. Both ways give the same outcome, fault and count, and bytes no further than the fault.
// The blocks are as small as the lines allow, so that a few kilobytes make several.
TEST(ListingReader, ReadsOnThreadsAsOnOne)
{
    ListingFormat literals = withDeclaration();
    literals.declaration->form = CArrayDeclaration::Form::StringLiterals;
    ListingFormat bare({8, "", "", ""});
    bare.lineEnd = LineEnd::Lf;
    // The sizes give each shape several blocks. The bare format, for one, writes 640 bytes as 80
    // lines of 24 characters, 1920 in all, which makes four blocks of 512, the last one partly
    // filled.
    const struct {
        ListingFormat format;
        std::size_t bytes;
        std::size_t blockSize;
    } cases[] = {
        {ListingFormat(), 1900, 2048},
        {bare, 640, 512},
        {ListingFormat({7, "DB ", "$", ";"}), 900, 2048},
        {withDeclaration(true), 4800, 6000},
        {literals, 5120, 4400},
    };
    std::mt19937 generator(21);
    for (const auto& shape : cases) {
        const std::vector<std::uint8_t> bytes = randomBytes(generator, shape.bytes);
        const std::string listing = listingOf(bytes, shape.format);
        // Reads one text twice, without workers and with three, and expects the same result from
        // both. It returns the plain one, so the caller can also check what that outcome was.
        const auto readBoth = [&](const std::string& text) {
            MemorySource plainSource(asBytes(text));
            MemorySink plainSink;
            ListingReadResult plain =
                readListing(plainSource, plainSink, shape.format, ListingReading::Strict, {},
                            ReadingThreads{.workers = 0});
            MemorySource spreadSource(asBytes(text));
            MemorySink spreadSink;
            const ListingReadResult spread =
                readListing(spreadSource, spreadSink, shape.format, ListingReading::Strict, {},
                            ReadingThreads{.workers = 3, .blockSize = shape.blockSize});
            EXPECT_EQ(spread.failure, plain.failure);
            EXPECT_EQ(spread.fault.line, plain.fault.line);
            EXPECT_EQ(spread.fault.column, plain.fault.column);
            EXPECT_EQ(spread.fault.expected, plain.fault.expected);
            EXPECT_EQ(spread.fault.found, plain.fault.found);
            EXPECT_EQ(spread.bytesWritten, plain.bytesWritten);
            for (const std::string& got : {plainSink.text_, spreadSink.text_}) {
                // After a fault a sink may have received less than was counted, and the two ways
                // may differ in how much. What did arrive must be the beginning of the original
                // bytes.
                EXPECT_LE(got.size(), plain.bytesWritten);
                EXPECT_EQ(got, asText(bytes).substr(0, got.size()));
            }
            return plain;
        };
        SCOPED_TRACE(listing.substr(0, 200));
        EXPECT_EQ(readBoth(listing).failure, ListingReadResult::Failure::None);

        std::vector<std::size_t> lineStarts = {0};
        // Notes where each line begins and stops at the LF that ends the text. The listing must
        // end in one: without it find would give npos, and npos + 1 is 0, which the loop would
        // take for one more line.
        for (std::size_t at = listing.find('\n'); at + 1 < listing.size();
             at = listing.find('\n', at + 1)) {
            lineStarts.push_back(at + 1);
        }
        for (std::size_t line = 0; line < lineStarts.size(); ++line) {
            const std::size_t start = lineStarts[line];
            const std::size_t end =
                line + 1 < lineStarts.size() ? lineStarts[line + 1] : listing.size();
            // The product is taken first, then the remainder by the line's length, so the damage
            // moves along by 7 columns from line to line: in lines of 81 characters, line index 3
            // is hit at offset 21 and index 12 at 84 % 81 = 3.
            const std::size_t at = start + line * 7 % (end - start);
            // A stray character, one missing, or one too many.
            std::string damaged = listing;
            // The three kinds of damage take turns. A replaced character leaves the lines behind
            // it where they were, while one erased or inserted shifts them by one against the
            // block boundaries.
            if (line % 3 == 0) {
                damaged[at] = 'G';
            } else if (line % 3 == 1) {
                damaged.erase(at, 1);
            } else {
                damaged.insert(at, 1, ',');
            }
            SCOPED_TRACE("line " + std::to_string(line + 1));
            const ListingReadResult alone = readBoth(damaged);
            EXPECT_EQ(alone.failure, ListingReadResult::Failure::Fault);
            // Puts a second fault halfway between the first and the end of the text, often in
            // another block. A worker may come upon it first, yet the line and column must be
            // those of the first fault.
            damaged[at + (damaged.size() - at) / 2] = 'G';
            const ListingReadResult first = readBoth(damaged);
            EXPECT_EQ(first.fault.line, alone.fault.line);
            EXPECT_EQ(first.fault.column, alone.fault.column);
        }
    }
}

// A cancel ends a listing that never ends, either way.
TEST(ListingReader, CancelEndsAReadingOnThreadsToo)
{
    std::string values = referenceListing(std::vector<std::uint8_t>(16), startupSettings());
    // Takes off the closing CR LF. The endless text then goes on with a comma, a line end and the
    // same 16 values, so it stays a sound listing and neither a fault nor an end can stop the
    // reading.
    values.resize(values.size() - 2);
    for (const std::size_t workers : {std::size_t{0}, std::size_t{2}}) {
        EndlessListing source(values, ",\r\n" + values);
        MemorySink sink(UINT64_MAX, MemorySink::Keep::TailOnly);
        CancelFlag cancel;
        // The first report of progress requests the cancel, so it comes in the midst of the
        // reading without a timer or another thread. The control holds the flag's address, so the
        // flag is declared before it.
        const RunControl control{&cancel, [&](std::uint64_t, std::uint64_t) { cancel.request(); }};
        const ListingReadResult read =
            readListing(source, sink, ListingFormat(), ListingReading::Strict, control,
                        ReadingThreads{.workers = workers, .blockSize = 4096});
        EXPECT_EQ(read.failure, ListingReadResult::Failure::Cancelled) << workers << " workers";
    }
}

// The fixture supplies the paths source and target and the check expectTheOldTargetAlone, which
// the tests below share.
class ReverseRun : public testing::OldTargetTest {};

// The rows fail at different stages: in a value, at an end that comes too early, after the last
// line, and at a missing separator in lenient reading. In each case the target must still be the
// old one.
TEST_F(ReverseRun, RefusesADamagedListingAndLeavesTheOldTarget)
{
    writeFile(target, "old");
    const struct {
        std::string listing;
        ListingReading reading;
    } cases[] = {
        {"0x01,0xG2\r\n", ListingReading::Strict},
        {"0x01,0x02", ListingReading::Strict},
        {"0x01,0x02\r\n\r\n", ListingReading::Strict},
        {"0x01 0x02\n", ListingReading::Lenient},
    };
    for (const auto& damaged : cases) {
        writeFile(source, damaged.listing);
        const RunOutcome outcome = runReverse({source, target, ListingFormat(), damaged.reading});
        EXPECT_EQ(outcome.result, RunOutcome::Result::Failed);
        // The user sees this message, so it has to begin with the listing's path and the line; the
        // wording of the fault itself is checked in the tests above.
        EXPECT_TRUE(outcome.message.starts_with("Listing \"" + source + "\", line "))
            << outcome.message;
        expectTheOldTargetAlone();
    }
}

TEST_F(ReverseRun, ReplacesTheTargetWithTheBytes)
{
    writeFile(target, "old");
    writeFile(source, "0x4D,0x5A,0x90\r\n");
    // The reading mode is left out, so the default of the options applies; the text is in the
    // default format and ends in CR LF.
    const RunOutcome outcome = runReverse({source, target, ListingFormat()});
    EXPECT_EQ(outcome.result, RunOutcome::Result::Done);
    EXPECT_EQ(outcome.message, messages::done());
    EXPECT_EQ(outcome.bytes, 3U);
    EXPECT_EQ(readFile(target), "MZ\x90");
    // Source and target are the same path here, which is refused with a message of its own, since
    // the bytes would otherwise replace the listing they are read from.
    EXPECT_EQ(runReverse({source, source, ListingFormat()}).message, messages::sameFile());
}

} // namespace
} // namespace octavel
