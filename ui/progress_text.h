#pragma once

#include <QString>

#include <cstdint>

namespace octavel::ui {

// What the progress dialog says of a run, as desktop copy dialogs do, in German with a decimal
// comma: "12,5 von 256,0 MiB – 410,3 MiB/s – noch 3 s". The rate is the average since the run
// began; it and the time left appear once anything has been done. A source of unknown size
// (`expected` 0, a pipe) gives the amount and the rate only.
QString progressText(std::uint64_t done, std::uint64_t expected, double elapsedSeconds);

} // namespace octavel::ui
