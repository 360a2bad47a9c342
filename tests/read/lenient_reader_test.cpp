// Lenient reading: what other tools and people write, read or refused, and its fast way.
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"
#include "support/listing_reading.h"
#include "support/memory_streams.h"
#include "support/temporary_directory.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace octavel {
namespace {

using testing::asText;
using testing::randomBytes;
using testing::Read;

// Fixes the lenient mode, so a table row needs just a text and a format. A refusal comes back as
// data in read.result, not as a test failure, which leaves each caller to say whether a fault is
// wanted.
Read readLeniently(const std::string& listing, const ListingFormat& format)
{
    return testing::readBack(listing, format, ListingReading::Lenient);
}

// Folds the fault's fields into one string. It serves as the message of a failed expectation and,
// where the fast way is held against the general rules, as the value compared, so that one
// ASSERT_EQ covers position and wording together.
std::string faultOf(const Read& read)
{
    const ListingFault& fault = read.result.fault;
    return std::to_string(fault.line) + ":" + std::to_string(fault.column) + " expected " +
           fault.expected + ", found " + fault.found + fault.problem;
}

// An empty name asks for an array without saying which, so a text of several is refused; with
// arrays a and b in one text, declared("b") yields b's bytes 02 03. With appendNul the last value
// must be 00, and it is not counted among the bytes.
ListingFormat declared(std::string name = {}, bool appendNul = false)
{
    ListingFormat format;
    format.declaration = CArrayDeclaration{.name = std::move(name), .appendNul = appendNul};
    return format;
}

// The settings are bytes per line, line prefix, value prefix and line suffix. With "$" in place of
// "0x", the rows that use it show that the prefix is taken from the format.
const ListingFormat kDollar({16, "DB ", "$", ";"});

// Takes the format by value and returns the changed copy, so the shared kDollar stays without a
// declaration. The table below relies on that: it reads the same text of x[] once with a
// declaration and once without.
ListingFormat withDeclaration(ListingFormat format)
{
    format.declaration = CArrayDeclaration{};
    return format;
}

TEST(LenientReader, ReadsWhatOtherToolsAndPeopleWrite)
{
    const ListingFormat standard;
    // The expected bytes are made from string literals, which end at their first NUL, so a row
    // cannot expect a 00 this way. A hex escape runs on over the hex digits after it: the byte
    // order mark before 4d5a is a literal of its own, or \xBF would swallow those digits.
    const struct {
        std::string listing;
        ListingFormat format;
        std::string bytes;
    } cases[] = {
        {"", kDollar, ""},
        {"$4d, $5A ,\t$90\n", kDollar, "MZ\x90"},
        {"  DB $01;\r\nDB $02\r\n$03, $04,\n", kDollar, "\x01\x02\x03\x04"},
        {"$01\n$02\n\n", kDollar, "\x01\x02"},
        {"DB $0A\r\n", kDollar, "\n"},
        {"unsigned char x[] = {\n  $41, $42\n};\nunsigned int x_len = 2;\n",
         withDeclaration(kDollar), "AB"},
        {"int x[]={};", withDeclaration(kDollar), ""},
        // Without --c-array, a declaration is known by the word or directive it opens with.
        {"unsigned char x[] = {\n  $41, $42\n};\nunsigned int x_len = 2;\n", kDollar, "AB"},
        {"\n/* logo */ static const unsigned char x[] = {$41};", kDollar, "A"},
        {"#pragma once\nconst char c[] = {$4D};", kDollar, "M"},
        {"ab, Cd\n", ListingFormat({8, "", "", ""}), "\xAB\xCD"},
        // A suffix that could be read as a value is one only where another line follows.
        {"0x01,0x41\r\n0x02,0x41\r\n", ListingFormat({16, "", "0x", ",0x41"}), "\x01\x02\x41"},
        {"0x41,0x42\r\n", ListingFormat({16, "", "0x", " 42"}), "AB"},
        // Plain hex as xxd -p, od -An -tx1, hexdump -e '16/1 "%02x " "\n"', bytes.hex() and
        // bytes.hex(' ') write it: pairs of digits apart, or in one run to a line.
        {"4d5a90\n", standard, "MZ\x90"},
        {" 4d 5a 90\n", standard, "MZ\x90"},
        {"4d 5a 90 \n", standard, "MZ\x90"},
        {"4d5a90", standard, "MZ\x90"},
        {"4d 5a 90", standard, "MZ\x90"},
        {"4D5A\r\n90\r\n", standard, "MZ\x90"},
        {"// the bytes\n4d 5a\t90 /* end */\n", standard, "MZ\x90"},
        // Comments before, inside and after the braces; braces in comments and quotes.
        {"// logo.png\nconst unsigned char logo[] = { // PNG\n  0x4d, /* M */ 0x5a,\n  0x90 // "
         "last\n}; /* done */\nconst unsigned int logo_len = 3; // bytes\n",
         standard, "MZ\x90"},
        {"// {0xAB, 0xCD}\nchar a[] = {\n  0x01,0x02\n};\nunsigned int a_len = sizeof a;\n",
         standard, "\x01\x02"},
        {"/* {0xAB} */ const char* s = \"{\\\"{\"; char c = '{'; char a[] = {0x01};", standard,
         "\x01"},
        // Names that begin with hex letters, in C, Go, Rust, Python and C#.
        {"data = {0x4d, 0x5a};", standard, "MZ"},
        {"face[] = {0x4d};", standard, "M"},
        {"package main\n\nvar data = []byte{0x4d, 0x5a}\n", standard, "MZ"},
        {"data := [...]byte{0x4d}", standard, "M"},
        {"static DATA: [u8; 2] = [0x4d, 0x5a];", standard, "MZ"},
        {"data = bytes([0x4d, 0x5a])\n", standard, "MZ"},
        {"static readonly byte[] Data = new byte[] { 0x4D, 0x5A };", standard, "MZ"},
        // A byte order mark; extern "C" and a namespace around the array.
        {"\xEF\xBB\xBFunsigned char x[] = {0x4d};", standard, "M"},
        {"\xEF\xBB\xBF"
         "4d5a\n",
         standard, "MZ"},
        {"extern \"C\" {\nconst unsigned char x[] = {0x4d};\n}\n", standard, "M"},
        {"namespace assets {\nconst unsigned char x[] = {0x4d};\nconst unsigned x_len = 1;\n} // "
         "namespace assets\n",
         standard, "M"},
        // In C a value of one digit is a byte too.
        {"x[] = {0x4, 0xA, 0x4d,};", standard, "\x04\x0A\x4D"},
        // The count under either spelling, of the array read alone: a count is a plain number.
        {"unsigned char H_BIN[] = {\n  0x4d\n};\nunsigned int H_BIN_LEN = 1;\n", standard, "M"},
        {"unsigned char a[] = {0x4d};\nunsigned int other_len = 5;\n", standard, "M"},
        {"char a[] = {0x01};\nint a_len = 2 * 5;\n", standard, "\x01"},
        {"char a[] = {0x01};\nint a_len = " + std::string(39, '0') + "1u;\n", standard, "\x01"},
        // --c-array=NAME reads one array of several.
        {"char a[] = {0x01};\nchar b[] = {0x02, 0x03};\nunsigned b_len = 2;\n", declared("b"),
         "\x02\x03"},
    };
    for (const auto& good : cases) {
        const Read read = readLeniently(good.listing, good.format);
        SCOPED_TRACE(good.listing);
        // The outcome is checked apart from the bytes, because a row that expects no bytes, such
        // as "int x[]={};", could look right by its bytes even if the text were refused.
        EXPECT_EQ(read.result.failure, ListingReadResult::Failure::None) << faultOf(read);
        EXPECT_EQ(read.bytes, good.bytes);
    }
}

// Lines and columns count from 1, and blanks are skipped before the position is taken: in "0x01
// 0x02" the fault is at column 6, not at the blank. A text that ends too early is faulted one past
// its last character, so the 12 characters of "x[] = {0x01," give column 13.
TEST(LenientReader, NamesTheLineAndColumnOfWhatItRefuses)
{
    const ListingFormat standard;
    // The wording for values between braces, where C's values of one digit are bytes too: 0x4 is
    // read there, 0x4d5a is not. Outside an array two digits are required, so "0x1" is refused at
    // the line end, column 4.
    const std::string byte = "a byte of one or two hex digits after \"0x\"";
    // Read as hex, the 13 after "0x47, " would become 0x13, though C means 0x0D by it. The row is
    // refused at the 13, column 25, instead of yielding a wrong byte. Between braces this holds
    // even where no value has the prefix, as in { 10, 20 }.
    const std::string decimal =
        "a hex value after \"0x\", since in C a number without it is decimal";
    // A run of digits is bytes in order when it fills its line. In "4d5a 9000" the first group is
    // taken as such a run, and the 9 at column 6 then shows that the line has groups, whose byte
    // order is unknown.
    const std::string runAlone =
        "a line end, since a run of more than two hex digits is read as bytes only alone on its "
        "line";
    // In {0x4d} the 00 is absent. In {0x4d, 0x00} with x_len = 2 it is present, but the count
    // makes it one of the data, so the appended one is still missing; both faults stand at the
    // closing brace.
    const std::string nul = "the value 00 that --nul appends";
    const struct {
        std::string listing;
        ListingFormat format;
        std::uint64_t line;
        std::uint64_t column;
        std::string expected;
        std::string found;
    } cases[] = {
        {"0x01 0x02\n", standard, 1, 6, "\",\" or a line end", "\"0\""},
        // Values with the prefix and without it in one text: C's decimals, or no pairs.
        {"0x89, 0x50, 0x4E, 0x47, 13, 10, 26, 10\n", standard, 1, 25, decimal, "\"13\""},
        {"0x41\n10\n", standard, 2, 1, decimal, "\"10\""},
        {"10, 0x41\n", standard, 1, 5, "a byte of two hex digits", "\"0x41\""},
        // What would leave bytes unread after the closing bracket.
        {"unsigned char a[] = {0x0b,0x40,}0xa3,0x76,};\n", standard, 1, 33, "\";\" or a line end",
         "\"0\""},
        {"a = [0x41] + [0x42]\n", standard, 1, 12, "\";\" or a line end", "\"+\""},
        {"unsigned char a[] = {\n 0x41, 0x42},\n 0x43\n};\n", standard, 3, 2,
         "the end of the listing", "\"0\""},
        {"x = bytes([0x41, 0x42]), 0x43\n", standard, 1, 26, "the end of the listing", "\"0\""},
        {"unsigned char a[] = {0x41}/ 0x42;\n", standard, 1, 27, "\";\" or a line end", "\"/\""},
        {"unsigned char a[] = {0x41};\n0x42\n", standard, 2, 1, "the end of the listing",
         "\"0x42\""},
        // A size in brackets other than the values' number: zeros a compiler would add.
        {"unsigned char a[5] = {0x41};\n", standard, 1, 17, "the number of its values, 1", "\"5\""},
        {"unsigned char a[1] = {0x41, 0x42};\n", standard, 1, 17, "the number of its values, 2",
         "\"1\""},
        {"0x01,,0x02\n", standard, 1, 6, "a value", "\",\""},
        {",0x01\n", standard, 1, 1, "a value", "\",\""},
        {"0x01,\n0xZ1\n", standard, 2, 3, "a hex digit", "\"Z\""},
        {"0x1\n", standard, 1, 4, "a hex digit", "LF"},
        {"0x01, , 0x02, 0x03, 0x04\n0x05\n", standard, 1, 7, "a value", "\",\""},
        {"0x01,\n, 0x02, 0x03, 0x04\n0x05\n", standard, 2, 1, "a value", "\",\""},
        {"0x01, 0x02, 0x03, 0x04, , 0x05\n", standard, 1, 25, "a value", "\",\""},
        {"x[] = {0x01, , 0x02, 0x03, 0x04 };", declared(), 1, 14, "a value", "\",\""},
        {"0x41#\n", ListingFormat({16, "", "0x", ";"}), 1, 5, "\",\", \";\" or a line end",
         "\"#\""},
        {"x[] = {0x01,", declared(), 1, 13, "\"}\"", "the end of the listing"},
        {"x[] = 0x01", standard, 1, 11, R"("{" or "[")", "the end of the listing"},
        {"char x[] = {0x01", standard, 1, 17, "\"}\"", "the end of the listing"},
        // A comment left open hides the array.
        {"/* {", standard, 1, 5, "*/", "the end of the listing"},
        {"// {", standard, 1, 5, R"("{" or "[")", "the end of the listing"},
        // A count after the array shows values lost, or --nul's 0 missing.
        {"x[] = {0x01, 0x02};\nunsigned int x_len = 3;\n", standard, 2, 22,
         "the number of bytes, 2", "\"3\""},
        {"x[] = {0x01};\nunsigned x_len = 18446744073709551617;", standard, 2, 18,
         "the number of bytes, 1", "\"18446744073709551617\""},
        {"x[] = {0x01};\n// x_len is\nint x_len = 2;\n", standard, 3, 13, "the number of bytes, 1",
         "\"2\""},
        {"unsigned char H_BIN[] = {\n  0x4d, 0x5a\n};\nunsigned int H_BIN_LEN = 3;\n", standard, 4,
         26, "the number of bytes, 2", "\"3\""},
        {"x[] = {0xFF, 0x00};\nunsigned x_len = 0;", declared({}, true), 2, 18,
         "the number of bytes, 1", "\"0\""},
        {"x[] = {0x4d, 0x00};\nunsigned x_len = 2;", declared({}, true), 1, 18, nul, "\"}\""},
        {"x[] = {0x4d};", declared({}, true), 1, 12, nul, "\"}\""},
        // Values that cannot be bytes: words of 16 or 32 bits, decimal numbers, values chosen
        // by a directive, the rows of a two-dimensional array.
        {"uint16_t w[] = {0x4d5a, 0x90};", standard, 1, 17, byte, "\"0x4d5a\""},
        {"uint32_t w[] = {\n  0x0000004d,\n};", standard, 2, 3, byte, "\"0x0000004d\""},
        {"x[] = {0x" + std::string(20, '1') + "};", standard, 1, 8, byte,
         "\"0x1111111111111111\"..."},
        {"char d[] = { 10, 20 };", standard, 1, 14, decimal, "\"10\""},
        {"char d[] = {0x4d, 0};", standard, 1, 19, decimal, "\"0\""},
        {"x[] = {\n0x01,\n#if BIG\n0x02,\n#endif\n};", standard, 3, 1,
         "a value, not a directive that would choose among values", "\"#if\""},
        {"x[2][2] = {{0x01, 0x02}, {0x03, 0x04}};", standard, 1, 12,
         "a value, not the brace of a nested array: a two-dimensional array is not read", "\"{\""},
        {"0x4d5a,\n", standard, 1, 1, "a byte of two hex digits after \"0x\"", "\"0x4d5a\""},
        {"0x4d,0x5a90\n", standard, 1, 6, "a byte of two hex digits after \"0x\"", "\"0x5a90\""},
        // Plain hex in groups of more than a byte may be words of either byte order, as
        // od -An -tx2 writes them.
        {" 5a4d 0090\n", standard, 1, 2, "a byte of two hex digits", "\"5a4d\""},
        {"4d5a 9000\n", standard, 1, 6, runAlone, "\"9\""},
        {"4d5a90,\n", standard, 1, 7, runAlone, "\",\""},
        {"4d,5a90\n", standard, 1, 4, "a byte of two hex digits", "\"5a90\""},
        {"4d,\n5a90\n", standard, 2, 1, "a byte of two hex digits", "\"5a90\""},
        {"4d5a9\n", standard, 1, 6, "a hex digit", "LF"},
        {"x[] = {\n4d5a};", ListingFormat({16, "", "", ","}), 2, 1, "a byte of two hex digits",
         "\"4d5a\""},
        // od and hexdump without -v stand "*" for repeated lines; xxd's own layout.
        {" 00 00\n*\n 01\n", standard, 2, 1, "a hex digit", "\"*\""},
        {"00000000: 4d5a 90   MZ.\n", standard, 1, 9, "\",\" or a line end", "\":\""},
        {"const unsigned char s[] = \"A\";", standard, 1, 27, R"("{" or "[")", "\"\"\""},
        // A typo in the first value makes it no declaration.
        {"Ox4d, 0x5a, 0x90\n", standard, 1, 1, "a value", "\"Ox4d\""},
        {"\n\n  g4 5a 90\n", standard, 3, 3, "a value", "\"g4\""},
    };
    for (const auto& damaged : cases) {
        const Read read = readLeniently(damaged.listing, damaged.format);
        SCOPED_TRACE(damaged.listing);
        EXPECT_EQ(read.result.failure, ListingReadResult::Failure::Fault);
        EXPECT_EQ(read.result.fault.line, damaged.line);
        EXPECT_EQ(read.result.fault.column, damaged.column);
        EXPECT_EQ(read.result.fault.expected, damaged.expected);
        // A character or value is quoted as it stands in the text, a line end or the end of the
        // listing is named in words, and a very long number is cut short with dots after it.
        EXPECT_EQ(read.result.fault.found, damaged.found);
    }
}

std::string arrays(std::size_t count)
{
    std::string text = "#include <stdint.h>\n";
    for (std::size_t i = 0; i < count; ++i) {
        text += "const uint8_t s" + std::to_string(i) + "[] = { 0x01, 0x02 };\n";
    }
    return text;
}

// Taking the first of several arrays would lose the others unnoticed, so the choice is left to a
// name. The message lists at most eight: seven arrays are written out, ten give s0 to s7 "and 2
// more". A name can fail as well, by matching no array or two.
TEST(LenientReader, RefusesATextOfSeveralArraysNamingThem)
{
    const std::string two = "char a[] = {0x01};\nchar b[] = {0x02, 0x03};\nunsigned b_len = 2;\n";
    const struct {
        std::string listing;
        ListingFormat format;
        std::string problem;
    } cases[] = {
        {two, ListingFormat(),
         "it defines 2 arrays, a (line 1) and b (line 2); give --c-array=NAME to read one of them"},
        {arrays(7), ListingFormat(),
         "it defines 7 arrays, s0 (line 2), s1 (line 3), s2 (line 4), s3 (line 5), s4 (line 6), "
         "s5 (line 7) and s6 (line 8); give --c-array=NAME to read one of them"},
        {arrays(10), declared(),
         "it defines 10 arrays, s0 (line 2), s1 (line 3), s2 (line 4), s3 (line 5), s4 (line 6), "
         "s5 (line 7), s6 (line 8), s7 (line 9) and 2 more; give --c-array=NAME to read one of "
         "them"},
        // An array given a string literal is one too.
        {"char a[] = {0x01};\nconst unsigned char s[] =\n\"\\101\";\n", ListingFormat(),
         "it defines 2 arrays, a (line 1) and s (line 2); give --c-array=NAME to read one of them"},
        {"x = {0x01};\n= {0x02};", ListingFormat(),
         "it defines 2 arrays, x (line 1) and one without a name (line 2); give --c-array=NAME "
         "to read one of them"},
        {two, declared("c"), "it defines no array \"c\", only a (line 1) and b (line 2)"},
        {"char a[] = {0x01};\nchar a[] = {0x02};\n", declared("a"),
         "it defines 2 arrays named \"a\", at lines 1 and 2"},
    };
    for (const auto& several : cases) {
        const Read read = readLeniently(several.listing, several.format);
        SCOPED_TRACE(several.listing);
        EXPECT_EQ(read.result.failure, ListingReadResult::Failure::Fault);
        EXPECT_EQ(read.result.fault.problem, several.problem);
        EXPECT_EQ(read.result.fault.line, 0U);
    }
}

// Lenient reading also takes Octavel's own listings, even where a text begins like a separator,
// a blank or the closing brace.
TEST(LenientReader, ReadsOctavelsOwnListings)
{
    const auto declaredWith = [](ListingSettings settings,
                                 CArrayDeclaration declaration = {.name = "data"}) {
        ListingFormat format(std::move(settings));
        format.declaration = std::move(declaration);
        return format;
    };
    // These formats clash with the lenient rules: the value prefix " 0x" begins with a blank that
    // could be skipped, "}" as a value prefix looks like the end of the array, and some suffixes
    // end in a backslash. The format given has to win over the general reading.
    const ListingFormat formats[] = {
        ListingFormat({16, "", "0x", ", \\"}),
        ListingFormat({8, "", "0x", ",\\"}),
        ListingFormat({8, "", "0x", " \\"}),
        ListingFormat({8, "  ", " 0x", ","}),
        declaredWith({8, "", "}", ","}),
        declaredWith(startupSettings()),
        declaredWith(startupSettings(), {.name = "data",
                                         .isMutable = true,
                                         .lengthType = CArrayDeclaration::LengthType::UnsignedInt}),
        declaredWith(startupSettings(), {.name = "data",
                                         .isStatic = true,
                                         .lengthType = CArrayDeclaration::LengthType::SizeT,
                                         .alignment = 8,
                                         .appendNul = true}),
    };
    // The seed is fixed, so a failure comes back with the same bytes on the next run.
    std::mt19937 generator(7);
    for (const ListingFormat& format : formats) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{17}}) {
            const std::vector<std::uint8_t> bytes = randomBytes(generator, size);
            const std::string listing = testing::listingOf(bytes, format);
            const Read read = readLeniently(listing, format);
            SCOPED_TRACE(listing);
            EXPECT_EQ(read.result.failure, ListingReadResult::Failure::None) << faultOf(read);
            EXPECT_EQ(read.bytes, asText(bytes));
        }
    }
}

// What a command prints, or none where it fails or is not installed.
std::optional<std::string> outputOf(const std::string& command)
{
    // The command runs in a shell, which exits with a status other than 0 when the tool is not
    // installed. The shell's complaint goes to /dev/null and stays out of the test's output.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[4096];
    // The pipe is read until fread returns 0 and before pclose, since closing it early would cut
    // off a tool that still has output to write. The last block may be short, hence the append of
    // just got characters.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    return ::pclose(pipe) == 0 ? std::optional(output) : std::nullopt;
}

TEST(LenientReader, ReadsWhatXxdOdAndHexdumpWrite)
{
    testing::TemporaryDirectory directory;
    const std::string source = directory.file("data.bin");
    // With -v, od and hexdump write repeated lines in full instead of a "*" that holds no bytes.
    // The raw string spares escapes in hexdump's format, and the single quotes keep it one
    // argument for the shell.
    const std::string tools[] = {
        "xxd -i " + source,
        "xxd -i -C " + source,
        "xxd -p " + source,
        "od -An -tx1 -v " + source,
        R"(hexdump -v -e '16/1 "%02x " "\n"' )" + source,
    };
    std::mt19937 generator(3);
    std::vector<std::string> missing;
    for (const std::size_t size : {std::size_t{1}, std::size_t{12}, std::size_t{100000}}) {
        const std::vector<std::uint8_t> bytes = randomBytes(generator, size);
        testing::writeFile(source, bytes);
        for (const std::string& tool : tools) {
            const std::optional<std::string> listing = outputOf(tool);
            if (!listing) {
                // Keeps the first word, so "xxd -p ..." is noted as "xxd". The loop then goes on,
                // and the tools that are installed are still compared.
                missing.push_back(tool.substr(0, tool.find(' ')));
                continue;
            }
            const Read read = readLeniently(*listing, ListingFormat());
            SCOPED_TRACE(tool);
            EXPECT_EQ(read.result.failure, ListingReadResult::Failure::None) << faultOf(read);
            EXPECT_EQ(read.bytes, asText(bytes));
        }
    }
    // od without -v stands one "*" for lines repeated, and two texts of xxd -i hold two arrays.
    testing::writeFile(source, std::vector<std::uint8_t>(64, 0));
    if (const std::optional<std::string> od = outputOf("od -An -tx1 " + source)) {
        const Read read = readLeniently(*od, ListingFormat());
        EXPECT_EQ(read.result.fault.line, 2U) << faultOf(read);
        EXPECT_EQ(read.result.fault.found, "\"*\"");
    }
    if (const std::optional<std::string> both =
            outputOf("cd " + directory.path().string() + " && cp data.bin more.bin && " +
                     "xxd -i data.bin && xxd -i more.bin")) {
        EXPECT_EQ(readLeniently(*both, ListingFormat()).result.fault.problem,
                  "it defines 2 arrays, data_bin (line 1) and more_bin (line 10); give "
                  "--c-array=NAME to read one of them");
    }
    // This comes last because GTEST_SKIP leaves the test at once, and the installed tools should
    // have had their turn by then.
    if (!missing.empty()) {
        GTEST_SKIP() << missing.front() << " is not installed (apt-get install xxd bsdextrautils)";
    }
}

// A listing in one of the shapes that the fast way learns, its digits in either case.
std::string listingIn(int shape, const std::vector<std::uint8_t>& bytes, std::mt19937& generator)
{
    static constexpr char kDigits[] = "0123456789abcdef0123456789ABCDEF";
    std::string text = shape == 0 || shape == 7 ? "unsigned char d[] = {\n" : "";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // An offset of 0 or 16 picks the small or the capital letters: for the byte 5A the second
        // digit is kDigits[10], 'a', or kDigits[26], 'A'. It is drawn anew for each value, so one
        // listing mixes both cases.
        const char* digits = kDigits + (generator() % 2) * 16;
        const std::string value{digits[bytes[i] >> 4], digits[bytes[i] & 15]};
        const bool first = i == 0;
        // Separators go before a value, so no comma is left after the last: at i = 12 shape 0
        // writes ",\n  0x" ahead of the thirteenth value. Shape 4 differs, with a blank after each
        // value and thus at the line's end.
        switch (shape) {
        case 0: // xxd -i
            text += (first ? "  0x" : i % 12 == 0 ? ",\n  0x" : ", 0x") + value;
            break;
        case 1: // octavel-cli
            text += (first ? "0x" : i % 16 == 0 ? ",\r\n0x" : ",0x") + value;
            break;
        case 2: // xxd -p
            text += (first || i % 30 != 0 ? "" : "\n") + value;
            break;
        case 3: // od -An -tx1
            text += (first || i % 16 != 0 ? " " : "\n ") + value;
            break;
        case 4: // hexdump -e '16/1 "%02x " "\n"'
            text += (first ? "" : i % 16 == 0 ? "\n" : "") + value + " ";
            break;
        case 5: // bytes.hex()
            text += value;
            break;
        case 6: // bytes.hex(' ')
            text += (first ? "" : " ") + value;
            break;
        case 7: // a shader compiler's, a comment on each line
            // The number in the comment is the index of the first value on the line just ended:
            // "// 0" at i = 8, "// 8" at i = 16. The text between values therefore changes from
            // line to line, and its digits must not be read as bytes.
            text += (first        ? "  0X"
                     : i % 8 == 0 ? ", // " + std::to_string(i - 8) + "\n  0X"
                                  : ",0X") +
                    value;
            break;
        default: // octavel-cli --value-prefix '$' --line-suffix ';' --bytes-per-line 8
            // At a line's end the suffix ";" takes the place of the comma. The 8 here has to agree
            // with the format `dollar` that the test reads this shape with.
            text += (first ? "$" : i % 8 == 0 ? ";\r\n$" : ",$") + value;
            break;
        }
    }
    // The count must be the true size, since the reader compares it with the values. Shapes 5 and
    // 6 end without a line end, and the rest end in LF even where CR LF stands between their
    // lines.
    return text + (shape == 0 || shape == 7
                       ? "\n};\nunsigned int d_len = " + std::to_string(bytes.size()) + ";\n"
                   : shape == 5 || shape == 6 ? ""
                                              : "\n");
}

// Calls detail::readLenient directly, because that is where the use of learned repeats can be
// chosen. The same text can then be read both ways with everything else equal.
Read readWith(const std::string& listing, const ListingFormat& format,
              detail::LearnedRepeats repeats)
{
    testing::MemorySource source(testing::asBytes(listing));
    testing::MemorySink sink;
    const RunControl control;
    ListingInput input(source, detail::lenientLookahead(format), control);
    ByteOutput output(sink);
    Read read;
    read.result.failure = detail::readLenient(input, output, format, read.result.fault, repeats);
    // The output is finished before the sink's text is copied. After a refusal it is not finished,
    // so read.bytes may then lack decoded bytes, and the test below compares bytes just for sound
    // reads.
    if (read.result.failure == ListingReadResult::Failure::None) {
        EXPECT_FALSE(output.finish());
    }
    read.bytes = sink.text_;
    return read;
}

// The fast way takes text only where the general rules would read it the same: on sound
// listings and on ones damaged anywhere, before, in or after what it learned.
TEST(LenientReader, TakesRepeatedTextAsTheGeneralRulesDo)
{
    static const std::string kStrays = "0123456789abcdefABCDEFxXgG ,;$\t\r\n{}[]#/*";
    static const std::string kPieces[] = {"0x", ", ",   ",\n", "//",  "/*", "*/",  "0X4",
                                          "  ", "\r\n", "};",  "= {", "41", "4142"};
    // Must equal the number of shapes in listingIn, 0 to 7 and the default. The last one is read
    // with `dollar`, so a shape added there has to come before the default.
    constexpr int kShapes = 9;
    const ListingFormat dollar({8, "", "$", ";"});
    std::mt19937 generator(17);
    for (int round = 0; round < 200 * kShapes; ++round) {
        const int shape = round % kShapes;
        const ListingFormat& format = shape == kShapes - 1 ? dollar : ListingFormat();
        const std::vector<std::uint8_t> bytes = randomBytes(generator, generator() % 3000);
        std::string listing = listingIn(shape, bytes, generator);
        // Every fourth round stays undamaged. As 4 and 9 share no factor, each shape gets 50 such
        // rounds out of the 1800.
        const bool damaged = round % 4 != 0;
        // The check for an empty listing is made before each edit, since an earlier one may have
        // erased the last character and the draw of a position divides by the size.
        for (int edit = 0; damaged && edit < 1 + round % 3 && !listing.empty(); ++edit) {
            const std::size_t at = generator() % listing.size();
            switch (generator() % 4) {
            case 0:
                listing[at] = kStrays[generator() % kStrays.size()];
                break;
            case 1:
                listing.insert(at, 1, kStrays[generator() % kStrays.size()]);
                break;
            case 2:
                listing.insert(at, kPieces[generator() % std::size(kPieces)]);
                break;
            default:
                listing.erase(at, 1 + generator() % 3);
                break;
            }
        }
        const Read fast = readWith(listing, format, detail::LearnedRepeats::Taken);
        const Read general = readWith(listing, format, detail::LearnedRepeats::Never);
        SCOPED_TRACE("shape " + std::to_string(shape) + ", round " + std::to_string(round));
        ASSERT_EQ(fast.result.failure, general.result.failure) << faultOf(general);
        ASSERT_EQ(faultOf(fast), faultOf(general));
        // A damaged text can still be sound, for instance when a digit is replaced by itself.
        // Hence no outcome is demanded of it, just the same one from both ways.
        if (general.result.failure == ListingReadResult::Failure::None) {
            ASSERT_EQ(fast.bytes, general.bytes);
        }
        // Agreement alone would also hold if both ways refused a good listing, so the undamaged
        // rounds are checked against the bytes they were made from.
        if (!damaged) {
            ASSERT_EQ(fast.result.failure, ListingReadResult::Failure::None) << faultOf(fast);
            ASSERT_EQ(fast.bytes, asText(bytes));
        }
    }
}

} // namespace
} // namespace octavel
