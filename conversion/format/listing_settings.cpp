#include "conversion/format/listing_settings.h"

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

} // namespace octavel
