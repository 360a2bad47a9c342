/*
 * Runs writeListing() from sources to sinks held in memory and compares the text, the count of
 * bytes listed and the failure reported. Expected texts are put together from builders:
 * referenceListing() for the values, openingOf(), closingOf() and sizeChecksOf() for the C
 * declaration around them, referenceLiterals() for the string form. Sources differ in whether
 * their size is known and how their reads come, sinks in capacity and preferred piece size, since
 * the same bytes must give the same text either way. The last tests cover refusals, errors on
 * either side, progress and cancelling.
 */
#include "conversion/write/listing_writer.h"
#include "support/memory_streams.h"
#include "support/reference_listing.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace octavel {
namespace {

using testing::countingBytes;
using testing::MemorySink;
using testing::MemorySource;
using testing::referenceListing;
using testing::WholeReadsSource;
using testing::ZeroSource;

TEST(ListingWriter, ListsEveryByteThroughShortReads)
{
    // Nothing, a single value, one full line, one value past it, and a source that takes very many
    // short reads.
    for (const std::size_t size : {0UL, 1UL, 16UL, 17UL, 300000UL}) {
        const std::vector<std::uint8_t> bytes = countingBytes(size);
        MemorySource source(bytes);
        MemorySink sink;
        const ListingWriteResult result =
            writeListing(source, sink, ListingFormat(resetSettings()));
        EXPECT_EQ(result.failure, ListingWriteResult::Failure::None);
        EXPECT_EQ(result.bytesListed, size);
        EXPECT_EQ(sink.text_, referenceListing(bytes, resetSettings())) << size << " bytes";
    }
}

// Sets the name alone, so the rest keeps its defaults: a const array that other files can see,
// with an unsigned long long count, no alignment and no added 0.
CArrayDeclaration declared(std::string name)
{
    CArrayDeclaration declaration;
    declaration.name = std::move(name);
    return declaration;
}

// The result has a declaration in any case; tests of a bare listing make their ListingFormat
// directly.
ListingFormat formatOf(const ListingSettings& settings, LineEnd lineEnd,
                       const CArrayDeclaration& declaration)
{
    ListingFormat format(settings);
    format.lineEnd = lineEnd;
    format.declaration = declaration;
    return format;
}

// The text in front of a const array of `name` with the default count, its lines ended in LF:
// the guard, then both names declared for other files, in C and C++.
std::string openingOf(const std::string& name)
{
    // The array is declared without a size here; the size follows in sizeChecksOf(), after the
    // values. The extern lines have to come before the definition: in C++ a const at namespace
    // scope is private to its file unless it was declared extern first.
    return "#ifndef OCTAVEL_DEFINES_" + name + "\n#define OCTAVEL_DEFINES_" + name +
           "\n#ifdef __cplusplus\nextern \"C\" const unsigned char " + name +
           "[];\nextern \"C\" const unsigned long long " + name +
           "_len;\n#else\nextern const unsigned char " + name +
           "[];\nextern const unsigned long long " + name + "_len;\n#endif\n";
}

// The array declared once more with its size, after its header or another text of the name.
std::string sizeChecksOf(const std::string& name, std::uint64_t elements,
                         const std::string& constness = "const ")
{
    // Declaring an array again with another size does not compile, so this line makes the compiler
    // check the number of elements.
    const std::string check =
        "extern " + constness + "unsigned char " + name + "[" + std::to_string(elements) + "];\n";
    // The first #endif closes the #ifdef before it. The #else and the last #endif belong to the
    // #ifndef that the opening began, so the directives balance only when opening and closing are
    // used together.
    return "#ifdef OCTAVEL_DECLARES_" + name + "\n" + check + "#endif\n#else\n" + check +
           "#endif\n";
}

// The text after the values: the count and the checks of the size.
std::string closingOf(const std::string& name, std::uint64_t count, std::uint64_t elements,
                      const std::string& storage = "const ")
{
    // `count` is what the source held, `elements` what the array holds; they differ by an added 0,
    // as in 16 and 17. `storage` reaches only the count's definition. The check stays "extern
    // const" for a static array too, since extern after a static declaration keeps the name
    // private to the file.
    return "};\n" + storage + "unsigned long long " + name + "_len = " + std::to_string(count) +
           "ULL;\n" + sizeChecksOf(name, elements);
}

std::string crLf(std::string text)
{
    // After the insert `at` is on the '\r' and the '\n' is one further. Stepping by 2 passes both;
    // by 1 the same '\n' would be found again, without end. The text must come with bare LF, or
    // its lines would get a second '\r'.
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
        text.insert(at, 1, '\r');
    }
    return text;
}

TEST(ListingWriter, WrapsTheListingInADeclaration)
{
    // Each declaration below varies one or two options. Here a 0 is added that the count leaves
    // out: for the byte 0x41 the array is 0x41,0x00, the count 1 and the checked size 2.
    CArrayDeclaration withNul = declared("t");
    withNul.appendNul = true;
    withNul.isStatic = true;
    CArrayDeclaration aligned = declared("a");
    // The alignment stands between the opening and the definition, as alignas from C++11 on and
    // _Alignas from C11 on; an older compiler gets neither. _MSVC_LANG is asked too because MSVC
    // by default keeps __cplusplus at its C++98 value.
    aligned.alignment = 64;
    CArrayDeclaration likeXxd = declared("m");
    // A mutable array drops const everywhere: in the declarations for other files, the definitions
    // and the size checks. That is why its row spells out its ending instead of using closingOf().
    likeXxd.isMutable = true;
    likeXxd.lengthType = CArrayDeclaration::LengthType::UnsignedInt;
    CArrayDeclaration sized = declared("z");
    // size_t needs <stddef.h>, so the text includes it inside the guard, before the name is first
    // used.
    sized.lengthType = CArrayDeclaration::LengthType::SizeT;
    CArrayDeclaration longCount = declared("l");
    longCount.lengthType = CArrayDeclaration::LengthType::UnsignedLong;
    longCount.isStatic = true;
    // Made with LF because crLf() later converts the whole expected text at once.
    const std::string first17 = referenceListing(countingBytes(17), startupSettings(), "\n");
    // The first row spells out its text to the last line, so that a mistake in the builders shows.
    // An added 0 is laid out like any other value: after 16 bytes at 8 per line it opens a third
    // line, and the second one gets its suffix. An empty source with an added 0 still gives one
    // element, not two.
    const struct {
        std::vector<std::uint8_t> bytes;
        ListingFormat format;
        std::string text;
    } cases[] = {
        {{0x4D, 0x5A, 0x90},
         formatOf(startupSettings(), LineEnd::CrLf, declared("logo")),
         "#ifndef OCTAVEL_DEFINES_logo\r\n#define OCTAVEL_DEFINES_logo\r\n#ifdef __cplusplus\r\n"
         "extern \"C\" const unsigned char logo[];\r\n"
         "extern \"C\" const unsigned long long logo_len;\r\n#else\r\n"
         "extern const unsigned char logo[];\r\nextern const unsigned long long logo_len;\r\n"
         "#endif\r\nconst unsigned char logo[] = {\r\n0x4D,0x5A,0x90\r\n};\r\n"
         "const unsigned long long logo_len = 3ULL;\r\n#ifdef OCTAVEL_DECLARES_logo\r\n"
         "extern const unsigned char logo[3];\r\n#endif\r\n#else\r\n"
         "extern const unsigned char logo[3];\r\n#endif\r\n"},
        {countingBytes(17), formatOf(startupSettings(), LineEnd::CrLf, declared("x")),
         crLf(openingOf("x") + "const unsigned char x[] = {\n" + first17 + closingOf("x", 17, 17))},
        // C before C23 has no empty initializer: an empty source is one 0 byte, not counted.
        {{},
         formatOf(startupSettings(), LineEnd::CrLf, declared("e")),
         crLf(openingOf("e") + "const unsigned char e[] = {\n0x00\n" + closingOf("e", 0, 1))},
        // Static names need no declarations for other files.
        {{0x41},
         formatOf(startupSettings(), LineEnd::Lf, withNul),
         "#ifndef OCTAVEL_DEFINES_t\n#define OCTAVEL_DEFINES_t\n"
         "static const unsigned char t[] = {\n0x41,0x00\n" +
             closingOf("t", 1, 2, "static const ")},
        {{},
         formatOf(startupSettings(), LineEnd::Lf, withNul),
         "#ifndef OCTAVEL_DEFINES_t\n#define OCTAVEL_DEFINES_t\n"
         "static const unsigned char t[] = {\n0x00\n" +
             closingOf("t", 0, 1, "static const ")},
        {countingBytes(16), formatOf(ListingSettings{8, "  ", "0x", ","}, LineEnd::Lf, withNul),
         "#ifndef OCTAVEL_DEFINES_t\n#define OCTAVEL_DEFINES_t\n"
         "static const unsigned char t[] = {\n  0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,\n"
         "  0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,\n  0x00\n" +
             closingOf("t", 16, 17, "static const ")},
        {{0xFF},
         formatOf(startupSettings(), LineEnd::Lf, aligned),
         openingOf("a") +
             "#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSVC_LANG) && "
             "_MSVC_LANG >= 201103L))\nalignas(64)\n"
             "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\n_Alignas(64)\n"
             "#endif\nconst unsigned char a[] = {\n0xFF\n" +
             closingOf("a", 1, 1)},
        {{0x01},
         formatOf(startupSettings(), LineEnd::Lf, likeXxd),
         "#ifndef OCTAVEL_DEFINES_m\n#define OCTAVEL_DEFINES_m\n#ifdef __cplusplus\n"
         "extern \"C\" unsigned char m[];\nextern \"C\" unsigned int m_len;\n#else\n"
         "extern unsigned char m[];\nextern unsigned int m_len;\n#endif\n"
         "unsigned char m[] = {\n0x01\n};\nunsigned int m_len = 1U;\n#ifdef OCTAVEL_DECLARES_m\n"
         "extern unsigned char m[1];\n#endif\n#else\nextern unsigned char m[1];\n#endif\n"},
        {{0x01},
         formatOf(startupSettings(), LineEnd::Lf, sized),
         "#ifndef OCTAVEL_DEFINES_z\n#define OCTAVEL_DEFINES_z\n#include <stddef.h>\n"
         "#ifdef __cplusplus\nextern \"C\" const unsigned char z[];\n"
         "extern \"C\" const size_t z_len;\n#else\nextern const unsigned char z[];\n"
         "extern const size_t z_len;\n#endif\nconst unsigned char z[] = {\n0x01\n};\n"
         "const size_t z_len = 1U;\n" +
             sizeChecksOf("z", 1)},
        {{0x01},
         formatOf(startupSettings(), LineEnd::Lf, longCount),
         "#ifndef OCTAVEL_DEFINES_l\n#define OCTAVEL_DEFINES_l\n"
         "static const unsigned char l[] = {\n0x01\n};\n"
         "static const unsigned long l_len = 1UL;\n" +
             sizeChecksOf("l", 1)},
    };
    for (const auto& example : cases) {
        MemorySource source(example.bytes);
        MemorySink sink;
        const ListingWriteResult result = writeListing(source, sink, example.format);
        EXPECT_EQ(result.failure, ListingWriteResult::Failure::None);
        // Counts the bytes of the source only; a 0 that the declaration adds is not among them.
        EXPECT_EQ(result.bytesListed, example.bytes.size());
        EXPECT_EQ(sink.text_, example.text);
    }
}

// A declaration only adds text at both ends, however the source comes in.
TEST(ListingWriter, DeclaresLargeSourcesAroundTheSameListing)
{
    const std::vector<std::uint8_t> bytes = countingBytes(300000);
    // Differs from the start-up settings in width and line prefix, to show that a declaration
    // leaves the layout of the values alone.
    const ListingSettings settings{32, "\t", "0x", ","};
    MemorySource source(bytes);
    MemorySink sink;
    const ListingWriteResult result =
        writeListing(source, sink, formatOf(settings, LineEnd::Lf, declared("big")));
    ASSERT_EQ(result.failure, ListingWriteResult::Failure::None);
    EXPECT_EQ(sink.text_, openingOf("big") + "const unsigned char big[] = {\n" +
                              referenceListing(bytes, settings, "\n") +
                              closingOf("big", 300000, 300000));
}

// Files and pipes, small and large, into a file or a pipe: the text is handed over in other
// pieces, on another thread or none, and must come out the same.
TEST(ListingWriter, WritesTheSameListingIntoEverySink)
{
    std::mt19937 generator(17);
    std::vector<std::uint8_t> random(1'500'000);
    for (auto& byte : random) {
        byte = static_cast<std::uint8_t>(generator());
    }
    const ListingSettings settings{16, "\t", "0x", ";"};
    const std::string opening = openingOf("data") + "const unsigned char data[] = {\n";
    // Sources of nothing up to many blocks, with a pair on either side of 4096 bytes.
    for (const std::size_t size : {0UL, 1UL, 4095UL, 4096UL, 20000UL, 300000UL, 1'500'000UL}) {
        const std::vector<std::uint8_t> bytes(random.begin(),
                                              random.begin() + static_cast<std::ptrdiff_t>(size));
        // A bare listing of an empty source is empty, but a declared array then holds one 0.
        // `listed` stands for the elements, so size 0 gives a count of 0 and a checked size of 1.
        const std::vector<std::uint8_t> listed = size == 0 ? std::vector<std::uint8_t>{0} : bytes;
        const std::string plain = referenceListing(bytes, settings, "\n");
        const std::string declaredText = opening + referenceListing(listed, settings, "\n") +
                                         closingOf("data", size, listed.size());
        for (const bool sizeKnown : {true, false}) {
            // A sink with a preferred piece size plays the pipe, as in the test of string literals
            // below.
            for (const std::size_t preferred : {std::size_t{0}, std::size_t{40960}}) {
                for (const bool declare : {false, true}) {
                    // Source and sink are new for each combination: a source is used up by reading
                    // it, and a sink's text would run on from the previous case.
                    WholeReadsSource source(bytes, sizeKnown);
                    MemorySink sink;
                    sink.preferred_ = preferred;
                    ListingFormat format(settings);
                    format.lineEnd = LineEnd::Lf;
                    if (declare) {
                        format.declaration = declared("data");
                    }
                    ASSERT_EQ(writeListing(source, sink, format).failure,
                              ListingWriteResult::Failure::None);
                    EXPECT_EQ(sink.text_, declare ? declaredText : plain)
                        << size << " bytes, size known " << sizeKnown << ", pieces of " << preferred
                        << ", declared " << declare;
                }
            }
        }
    }
}

// String literals of 64 bytes each, every byte a three-digit octal escape, written the obvious
// way.
std::string referenceLiterals(const std::vector<std::uint8_t>& bytes, const std::string& lineEnd)
{
    // Without bytes the loop would write no opening quote, so the empty literal is given here.
    if (bytes.empty()) {
        return "\"\"" + lineEnd;
    }
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // At byte 0 a quote opens the first literal; at 64, 128 and so on the previous one is
        // closed and the next opened on a new line. The quote after the loop closes the last. So
        // 64 bytes make one line with no empty literal after it, and 65 make a second line with
        // one escape.
        if (i % 64 == 0) {
            text += i == 0 ? "\"" : "\"" + lineEnd + "\"";
        }
        // Room for the backslash, three digits and the closing 0. A byte never needs more: 0xFF is
        // \377. With fewer digits, a digit coming next could be read as part of the escape.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\%03o", bytes[i]);
        text += escape;
    }
    return text + "\"" + lineEnd;
}

// In short reads or whole ones, into a file or a pipe: lines stay 64 bytes wherever a block
// ends, the literal's own 0 stands in for --nul, and an empty source is one empty literal.
TEST(ListingWriter, WritesStringLiteralsOfFixedLength)
{
    std::mt19937 generator(23);
    std::vector<std::uint8_t> random(300'000);
    for (auto& byte : random) {
        byte = static_cast<std::uint8_t>(generator());
    }
    CArrayDeclaration declaration = declared("s");
    declaration.form = CArrayDeclaration::Form::StringLiterals;
    CArrayDeclaration withNul = declaration;
    withNul.appendNul = true;
    // GCC can warn about literals longer than the C standard obliges compilers to take. The
    // warning is switched off between push and pop only, so the user's own code keeps its setting.
    const std::string allowLong = "#if defined(__GNUC__) || defined(__clang__)\n"
                                  "#pragma GCC diagnostic push\n"
                                  "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n"
                                  "#endif\n";
    const std::string checkLong =
        "#if defined(__GNUC__) || defined(__clang__)\n#pragma GCC diagnostic pop\n#endif\n";
    // 63, 64 and 65 lie around the length of one literal line.
    for (const std::size_t size : {0UL, 1UL, 63UL, 64UL, 65UL, 300'000UL}) {
        const std::vector<std::uint8_t> bytes(random.begin(),
                                              random.begin() + static_cast<std::ptrdiff_t>(size));
        // The literal's own 0 is one more element.
        std::string expected = openingOf("s") + allowLong;
        // The ';' gets a line of its own because the literals already end with a line end. The
        // count is `size`, while the check says size + 1: an empty source gives "", a count of 0
        // and s[1].
        expected.append("const unsigned char s[] =\n")
            .append(referenceLiterals(bytes, "\n"))
            .append(";\nconst unsigned long long s_len = ")
            .append(std::to_string(size))
            .append("ULL;\n")
            .append(checkLong)
            .append(sizeChecksOf("s", size + 1));
        // Both are held against the same text, so asking for an added 0 must change nothing in
        // this form.
        for (const CArrayDeclaration& form : {declaration, withNul}) {
            MemorySource shortReads(bytes);
            MemorySink sink;
            ASSERT_EQ(writeListing(shortReads, sink, formatOf(startupSettings(), LineEnd::Lf, form))
                          .failure,
                      ListingWriteResult::Failure::None);
            EXPECT_EQ(sink.text_, expected) << size << " bytes in short reads";

            // The size is not told in advance here, and the sink asks for pieces, so nothing about
            // the length may be needed before the end.
            WholeReadsSource wholeReads(bytes, false);
            MemorySink pipe;
            pipe.preferred_ = 40960;
            ASSERT_EQ(writeListing(wholeReads, pipe, formatOf(startupSettings(), LineEnd::Lf, form))
                          .failure,
                      ListingWriteResult::Failure::None);
            EXPECT_EQ(pipe.text_, expected) << size << " bytes into a pipe";
        }
    }
    // A quote and a question mark: written as themselves, the first would end the literal and the
    // second could become part of a trigraph. This also covers CR LF, which the loop above does
    // not.
    MemorySource source({0x22, 0x3F});
    MemorySink sink;
    writeListing(source, sink, formatOf(startupSettings(), LineEnd::CrLf, declaration));
    EXPECT_NE(sink.text_.find("\r\nconst unsigned char s[] =\r\n\"\\042\\077\"\r\n;\r\n"),
              std::string::npos)
        << sink.text_;
}

// A source whose size is known is refused before any text: unsigned int and unsigned long count
// 32 bits wherever the text may be compiled.
TEST(ListingWriter, RefusesASourceTooLargeForTheCountBeforeWritingAnything)
{
    using LengthType = CArrayDeclaration::LengthType;
    for (const LengthType type : {LengthType::UnsignedInt, LengthType::UnsignedLong}) {
        // 2^32 is one more than the largest count of 4294967295. UINT64_MAX is the largest size
        // there is, where adding even one element would wrap to 0.
        for (const std::uint64_t size : {std::uint64_t{1} << 32, UINT64_MAX}) {
            // Stands for its size without holding the bytes, which is what makes such sizes
            // testable.
            ZeroSource source(size);
            MemorySink sink;
            CArrayDeclaration declaration = declared("big");
            declaration.lengthType = type;
            const ListingWriteResult result =
                writeListing(source, sink, formatOf(startupSettings(), LineEnd::Lf, declaration));
            EXPECT_EQ(result.failure, ListingWriteResult::Failure::Fault) << size;
            EXPECT_EQ(result.bytesListed, 0U);
            // Not even the guard may have been written, so the size has to be compared before the
            // opening goes out.
            EXPECT_EQ(sink.size_, 0U);
        }
    }
}

TEST(ListingWriter, ReportsWhichSideFailed)
{
    const std::error_code readError = std::make_error_code(std::errc::io_error);
    MemorySource failingSource(countingBytes(100), readError);
    MemorySink sink;
    const ListingWriteResult readFailure =
        writeListing(failingSource, sink, ListingFormat(startupSettings()));
    EXPECT_EQ(readFailure.failure, ListingWriteResult::Failure::Read);
    // The source's own error code must come through unchanged, not just the fact that reading
    // failed.
    EXPECT_EQ(readFailure.error, readError);

    // Large enough that the failure comes while later blocks are still being formatted.
    MemorySource source(countingBytes(3'000'000));
    // Full after a million characters. A line of 16 values takes 82 with its suffix and line end,
    // so the sink fills up after some 195,000 of the 3,000,000 bytes.
    MemorySink fullSink(1'000'000);
    const ListingWriteResult writeFailure =
        writeListing(source, fullSink, ListingFormat(startupSettings()));
    EXPECT_EQ(writeFailure.failure, ListingWriteResult::Failure::Write);
    EXPECT_EQ(writeFailure.error, std::make_error_code(std::errc::no_space_on_device));
}

TEST(ListingWriter, ReportsProgressUpToTheWholeSource)
{
    MemorySource source(countingBytes(300000));
    MemorySink sink;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    // The first member is the cancel flag; with nullptr there is none and the run goes to its end.
    const RunControl control{nullptr, [&](std::uint64_t done, std::uint64_t expected) {
                                 reports.emplace_back(done, expected);
                             }};
    ASSERT_EQ(writeListing(source, sink, ListingFormat(startupSettings()), control).failure,
              ListingWriteResult::Failure::None);
    // Has to be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(std::uint64_t{300000}, std::uint64_t{300000}));
    // The source was read in some 75,000 small pieces; progress is reported a few times at most.
    EXPECT_LT(reports.size(), 100U);
    // Pairs compare by their first part first, so this shows that `done` never goes back. Equal
    // reports in a row would pass.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(ListingWriter, StopsWhenCancelled)
{
    // 1 TiB, far more than the run should get through; the sink keeps only the tail of the text,
    // so memory stays small even if cancelling fails.
    ZeroSource source(std::uint64_t{1} << 40);
    MemorySink sink(UINT64_MAX, MemorySink::Keep::TailOnly);
    CancelFlag cancel;
    // The progress callback itself asks for the stop, at its first call, so the test needs no
    // second thread and no timing.
    const RunControl control{&cancel,
                             [&cancel](std::uint64_t, std::uint64_t) { cancel.request(); }};
    const ListingWriteResult result =
        writeListing(source, sink, ListingFormat(startupSettings()), control);
    EXPECT_EQ(result.failure, ListingWriteResult::Failure::Cancelled);
    // The bound is loose on purpose of the check: blocks already under way may still be counted,
    // and only an early stop is shown, not one at the first report.
    EXPECT_LT(result.bytesListed, std::uint64_t{1} << 30);
}

} // namespace
} // namespace octavel
