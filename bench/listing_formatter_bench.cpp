// Formatting speed alone, without any file system in the way.
#include "conversion/listing_formatter.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

void formatBlock(benchmark::State& state, const octavel::ListingSettings& settings)
{
    const auto blockSize = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> bytes(blockSize);
    std::mt19937 generator(42);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    octavel::ListingFormatter formatter{octavel::LineLayout(settings)};
    std::vector<char> text(formatter.maxFormattedSize(blockSize) +
                           octavel::ListingFormatter::kSlack);
    for (auto _ : state) {
        char* end = formatter.format(bytes, text.data());
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blockSize));
}

void startupSettings(benchmark::State& state)
{
    formatBlock(state, octavel::startupSettings());
}

void longPrefixes(benchmark::State& state)
{
    octavel::ListingSettings settings;
    settings.ZeilenPrefix = "    db ";
    settings.WertePrefix = "(unsigned char)0x";
    formatBlock(state, settings);
}

} // namespace

BENCHMARK(startupSettings)->Arg(128 * 1024);
BENCHMARK(longPrefixes)->Arg(128 * 1024);
BENCHMARK_MAIN();
