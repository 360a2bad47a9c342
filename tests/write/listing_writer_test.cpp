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

CArrayDeclaration declared(std::string name)
{
    CArrayDeclaration declaration;
    declaration.name = std::move(name);
    return declaration;
}

ListingFormat formatOf(const ListingSettings& settings, LineEnd lineEnd,
                       const CArrayDeclaration& declaration)
{
    ListingFormat format(settings);
    format.lineEnd = lineEnd;
    format.declaration = declaration;
    return format;
}

TEST(ListingWriter, WrapsTheListingInADeclaration)
{
    CArrayDeclaration withNul = declared("t");
    withNul.appendNul = true;
    withNul.isStatic = true;
    CArrayDeclaration aligned = declared("a");
    aligned.alignment = 64;
    const std::string first17 = referenceListing(countingBytes(17), startupSettings());
    const struct {
        std::vector<std::uint8_t> bytes;
        ListingFormat format;
        std::string text;
    } cases[] = {
        {{0x4D, 0x5A, 0x90},
         formatOf(startupSettings(), LineEnd::CrLf, declared("logo")),
         "const unsigned char logo[] = {\r\n0x4D,0x5A,0x90\r\n};\r\n"
         "const unsigned long long logo_len = 3ULL;\r\n"},
        {countingBytes(17), formatOf(startupSettings(), LineEnd::CrLf, declared("x")),
         "const unsigned char x[] = {\r\n" + first17 +
             "};\r\nconst unsigned long long x_len = 17ULL;\r\n"},
        // C before C23 has no empty initializer: an empty source is one 0 byte, not counted.
        {{},
         formatOf(startupSettings(), LineEnd::CrLf, declared("e")),
         "const unsigned char e[] = {\r\n0x00\r\n};\r\nconst unsigned long long e_len = 0ULL;\r\n"},
        {{0x41},
         formatOf(startupSettings(), LineEnd::Lf, withNul),
         "static const unsigned char t[] = {\n0x41,0x00\n};\n"
         "static const unsigned long long t_len = 1ULL;\n"},
        {{},
         formatOf(startupSettings(), LineEnd::Lf, withNul),
         "static const unsigned char t[] = {\n0x00\n};\nstatic const unsigned long long t_len = "
         "0ULL;\n"},
        {countingBytes(16), formatOf(ListingSettings{8, "  ", "0x", ","}, LineEnd::Lf, withNul),
         "static const unsigned char t[] = {\n  0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,\n"
         "  0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,\n  0x00\n};\n"
         "static const unsigned long long t_len = 16ULL;\n"},
        {{0xFF},
         formatOf(startupSettings(), LineEnd::Lf, aligned),
         "#if defined(__cplusplus) && __cplusplus >= 201103L\nalignas(64)\n"
         "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\n_Alignas(64)\n#endif\n"
         "const unsigned char a[] = {\n0xFF\n};\nconst unsigned long long a_len = 1ULL;\n"},
    };
    for (const auto& example : cases) {
        MemorySource source(example.bytes);
        MemorySink sink;
        const ListingWriteResult result = writeListing(source, sink, example.format);
        EXPECT_EQ(result.failure, ListingWriteResult::Failure::None);
        EXPECT_EQ(result.bytesListed, example.bytes.size());
        EXPECT_EQ(sink.text_, example.text);
    }
}

// A declaration only adds text at both ends, however the source comes in.
TEST(ListingWriter, DeclaresLargeSourcesAroundTheSameListing)
{
    const std::vector<std::uint8_t> bytes = countingBytes(300000);
    const ListingSettings settings{32, "\t", "0x", ","};
    MemorySource source(bytes);
    MemorySink sink;
    const ListingWriteResult result =
        writeListing(source, sink, formatOf(settings, LineEnd::Lf, declared("big")));
    ASSERT_EQ(result.failure, ListingWriteResult::Failure::None);
    EXPECT_EQ(sink.text_, "const unsigned char big[] = {\n" +
                              referenceListing(bytes, settings, "\n") +
                              "};\nconst unsigned long long big_len = 300000ULL;\n");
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
    const std::string opening = "const unsigned char data[] = {\n";
    for (const std::size_t size : {0UL, 1UL, 4095UL, 4096UL, 20000UL, 300000UL, 1'500'000UL}) {
        const std::vector<std::uint8_t> bytes(random.begin(),
                                              random.begin() + static_cast<std::ptrdiff_t>(size));
        const std::vector<std::uint8_t> listed = size == 0 ? std::vector<std::uint8_t>{0} : bytes;
        const std::string plain = referenceListing(bytes, settings, "\n");
        const std::string declaredText =
            opening + referenceListing(listed, settings, "\n") +
            "};\nconst unsigned long long data_len = " + std::to_string(size) + "ULL;\n";
        for (const bool sizeKnown : {true, false}) {
            for (const std::size_t preferred : {std::size_t{0}, std::size_t{40960}}) {
                for (const bool declare : {false, true}) {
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
    if (bytes.empty()) {
        return "\"\"" + lineEnd;
    }
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0) {
            text += i == 0 ? "\"" : "\"" + lineEnd + "\"";
        }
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
    const std::string allowLong = "#if defined(__GNUC__) || defined(__clang__)\n"
                                  "#pragma GCC diagnostic push\n"
                                  "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n"
                                  "#endif\n";
    const std::string checkLong =
        "#if defined(__GNUC__) || defined(__clang__)\n#pragma GCC diagnostic pop\n#endif\n";
    for (const std::size_t size : {0UL, 1UL, 63UL, 64UL, 65UL, 300'000UL}) {
        const std::vector<std::uint8_t> bytes(random.begin(),
                                              random.begin() + static_cast<std::ptrdiff_t>(size));
        std::string expected = allowLong;
        expected.append("const unsigned char s[] =\n")
            .append(referenceLiterals(bytes, "\n"))
            .append(";\nconst unsigned long long s_len = ")
            .append(std::to_string(size))
            .append("ULL;\n")
            .append(checkLong);
        for (const CArrayDeclaration& form : {declaration, withNul}) {
            MemorySource shortReads(bytes);
            MemorySink sink;
            ASSERT_EQ(writeListing(shortReads, sink, formatOf(startupSettings(), LineEnd::Lf, form))
                          .failure,
                      ListingWriteResult::Failure::None);
            EXPECT_EQ(sink.text_, expected) << size << " bytes in short reads";

            WholeReadsSource wholeReads(bytes, false);
            MemorySink pipe;
            pipe.preferred_ = 40960;
            ASSERT_EQ(writeListing(wholeReads, pipe, formatOf(startupSettings(), LineEnd::Lf, form))
                          .failure,
                      ListingWriteResult::Failure::None);
            EXPECT_EQ(pipe.text_, expected) << size << " bytes into a pipe";
        }
    }
    MemorySource source({0x22, 0x3F});
    MemorySink sink;
    writeListing(source, sink, formatOf(startupSettings(), LineEnd::CrLf, declaration));
    EXPECT_NE(sink.text_.find("\r\nconst unsigned char s[] =\r\n\"\\042\\077\"\r\n;\r\n"),
              std::string::npos)
        << sink.text_;
}

TEST(ListingWriter, ReportsWhichSideFailed)
{
    const std::error_code readError = std::make_error_code(std::errc::io_error);
    MemorySource failingSource(countingBytes(100), readError);
    MemorySink sink;
    const ListingWriteResult readFailure =
        writeListing(failingSource, sink, ListingFormat(startupSettings()));
    EXPECT_EQ(readFailure.failure, ListingWriteResult::Failure::Read);
    EXPECT_EQ(readFailure.error, readError);

    // Large enough that the failure comes while later blocks are still being formatted.
    MemorySource source(countingBytes(3'000'000));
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
    const RunControl control{nullptr, [&](std::uint64_t done, std::uint64_t expected) {
                                 reports.emplace_back(done, expected);
                             }};
    ASSERT_EQ(writeListing(source, sink, ListingFormat(startupSettings()), control).failure,
              ListingWriteResult::Failure::None);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(std::uint64_t{300000}, std::uint64_t{300000}));
    // The source was read in some 75,000 small pieces; progress is reported a few times at most.
    EXPECT_LT(reports.size(), 100U);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(ListingWriter, StopsWhenCancelled)
{
    ZeroSource source(std::uint64_t{1} << 40);
    MemorySink sink(UINT64_MAX, MemorySink::Keep::TailOnly);
    CancelFlag cancel;
    const RunControl control{&cancel,
                             [&cancel](std::uint64_t, std::uint64_t) { cancel.request(); }};
    const ListingWriteResult result =
        writeListing(source, sink, ListingFormat(startupSettings()), control);
    EXPECT_EQ(result.failure, ListingWriteResult::Failure::Cancelled);
    EXPECT_LT(result.bytesListed, std::uint64_t{1} << 30);
}

} // namespace
} // namespace octavel
