#pragma once

#include <cstddef>

namespace octavel {

// How much a run reads or writes at a time, either way. Measured side by side from 32 KiB to
// 1 MiB, for listing and for reading back: 256 KiB was fastest.
inline constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

} // namespace octavel
