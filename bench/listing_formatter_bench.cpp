// Formatting speed alone, without any file system in the way.
#include "conversion/write/listing_formatter.h"
#include "conversion/write/string_literal_formatter.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times one formatter on a block of range(0) bytes. Both buffers are made before the loop, so that
// only the formatting is measured.
template <typename Formatter> void formatBlock(benchmark::State& state, Formatter formatter)
{
    const auto blockSize = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> bytes(blockSize);
    // The fixed seed gives the same bytes on every run, so that the figures of two runs compare.
    std::mt19937 generator(42);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    std::vector<char> text(formatter.sizeBound().maxTextSize(blockSize) + Formatter::kSlack);
    for (auto _ : state) {
        char* end = formatter.format(bytes, text.data());
        // Marks the result and the written text as used, or the optimizer could drop work that
        // nothing reads.
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
    // Counts bytes read, not characters written: 10 iterations over 131072 bytes make 1310720.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blockSize));
}

void startupSettings(benchmark::State& state)
{
    formatBlock(state, octavel::ListingFormatter{octavel::LineLayout(octavel::startupSettings())});
}

void longPrefixes(benchmark::State& state)
{
    octavel::ListingSettings settings;
    settings.linePrefix = "    db ";
    settings.valuePrefix = "(unsigned char)0x";
    formatBlock(state, octavel::ListingFormatter{octavel::LineLayout(settings)});
}

// The values on a line as the benchmark's second argument: any width should list about as fast
// as 16 a line.
void widths(benchmark::State& state)
{
    octavel::ListingSettings settings;
    settings.bytesPerLine = static_cast<std::uint16_t>(state.range(1));
    formatBlock(state, octavel::ListingFormatter{octavel::LineLayout(settings)});
}

void stringLiterals(benchmark::State& state)
{
    formatBlock(state, octavel::StringLiteralFormatter("\r\n"));
}

} // namespace

BENCHMARK(startupSettings)->Arg(128 * 1024);
BENCHMARK(longPrefixes)->Arg(128 * 1024);
// Makes six runs, the one block size with each of the six widths, which widths() reads as
// range(1).
BENCHMARK(widths)->ArgsProduct({{128 * 1024}, {1, 7, 12, 16, 100, 4096}});
BENCHMARK(stringLiterals)->Arg(128 * 1024);
BENCHMARK_MAIN();
