#pragma once

#include "rate_estimator.h"

#include <QString>

#include <cstdint>

namespace octavel::ui {

// What the progress dialog says of a run, as desktop copy dialogs do, in German with a decimal
// comma: "12,5 von 256,0 MiB – 50,0 MiB/s – noch 5 s". The amounts take the unit that fits the
// total, the rate one of its own; the amount done is rounded down, so that it reaches the total
// only at the end. The rate appears once `pace` can tell it, and with it the time left, or
// "wartet …" while no byte comes. A source of unknown size (`expected` 0, a pipe) gives the
// amount and the rate only.
QString progressText(std::uint64_t done, std::uint64_t expected, const Pace& pace);

// A text as wide as any that progressText() gives for a source of less than 10 TiB, for the
// dialog to make room for it once.
QString widestProgressText();

} // namespace octavel::ui
