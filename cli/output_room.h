#pragma once

#include <cstdio>

namespace octavel::cli {

// Whether `stream` takes a short text within `milliseconds` without waiting longer. Standard
// error may be a terminal stopped by Ctrl-S, or the very pipe that stalled a run: what would
// wait for it is left out, so that it never holds the run or a cancel.
bool takesTextWithin(std::FILE* stream, int milliseconds);

} // namespace octavel::cli
