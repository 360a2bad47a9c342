// The bundle of a C program, used from one of its C++ files.
#include "assets.h"

extern "C" int found_from_cxx(const char* path, const octavel_resource* resource);

int found_from_cxx(const char* path, const octavel_resource* resource)
{
    return assets_find(path) == resource;
}
