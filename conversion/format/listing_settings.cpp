/*
 * Makes the two sets of default settings, which differ only in line suffix.
 */
#include "conversion/format/listing_settings.h"

namespace octavel {

ListingSettings startupSettings()
{
    return ListingSettings{};
}

ListingSettings resetSettings()
{
    ListingSettings settings;
    settings.lineSuffix = ";";
    return settings;
}

} // namespace octavel
