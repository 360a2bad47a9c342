/*
 * Works out once, from the settings, the texts and sizes that a listing's lines are built from.
 */
#include "line_layout.h"

namespace octavel {

std::string_view lineEndText(LineEnd end)
{
    return end == LineEnd::Lf ? "\n" : "\r\n";
}

// With the value prefix "0x" an entry takes 1 + 2 + 2 = 5 characters. The initializers of
// lineBreak and entrySize read lineEnd and valuePrefix, so those two must stay declared ahead of
// them.
LineLayout::LineLayout(const ListingSettings& settings, LineEnd end)
    : bytesPerLine(settings.BytePerLine), lineEnd(lineEndText(end)),
      valuePrefix(settings.WertePrefix), firstLineStart(settings.ZeilenPrefix),
      lineBreak(settings.LastPrefix + lineEnd + settings.ZeilenPrefix),
      entrySize(1 + valuePrefix.size() + 2)
{
}

} // namespace octavel
