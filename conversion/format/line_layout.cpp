/*
 * Works out once, in the constructor, the strings and sizes that each listing line reuses, so
 * writers only have to append them.
 */
#include "conversion/format/line_layout.h"

#include "conversion/base/hex_digits.h"

#include <string_view>

namespace octavel {

namespace {

std::string lineEndText(LineEnd end)
{
    return end == LineEnd::Lf ? "\n" : "\r\n";
}

} // namespace

// Members initialise in the header's declaration order: lineBreak_ reads lineEnd_ and entrySize_
// reads valuePrefix_, so both must stay declared later.
LineLayout::LineLayout(const ListingSettings& settings, LineEnd end)
    : bytesPerLine_(settings.bytesPerLine), lineEnd_(lineEndText(end)),
      valuePrefix_(settings.valuePrefix), firstLineStart_(settings.linePrefix),
      lineBreak_(settings.lineSuffix + lineEnd_ + settings.linePrefix),
      entrySize_(1 + valuePrefix_.size() + 2)
{
}

std::string LineLayout::entry(std::uint8_t value) const
{
    std::string text(1, kSeparator);
    text += valuePrefix_;
    text += hex::kDigits[value >> 4];
    text += hex::kDigits[value & 15];
    return text;
}

} // namespace octavel
