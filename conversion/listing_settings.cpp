/*
 * Supplies the settings for a start and for a reset, which sets its own LastPrefix, and checks
 * line widths.
 */
#include "listing_settings.h"

namespace octavel {

ListingSettings startupSettings()
{
    return ListingSettings{};
}

ListingSettings resetSettings()
{
    ListingSettings settings;
    settings.LastPrefix = ";";
    return settings;
}

bool isValidBytePerLine(int valuesPerLine)
{
    return valuesPerLine == 8 || valuesPerLine == 16 || valuesPerLine == 32;
}

} // namespace octavel
