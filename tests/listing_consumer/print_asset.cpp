// Writes the embedded asset to standard output.
#include "asset.h"

#include <cstdio>

int main()
{
    return std::fwrite(asset, 1, asset_len, stdout) == asset_len ? 0 : 1;
}
