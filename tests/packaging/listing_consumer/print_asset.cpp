// Writes the embedded asset, or its string literals' copy, to standard output.
#include "asset.h"
#include "asset_string.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "string") == 0) {
        if (sizeof asset_string != asset_string_len + 1 || asset_string[asset_string_len] != 0) {
            std::fputs("the string's copy lacks its closing 0\n", stderr);
            return 1;
        }
        return std::fwrite(asset_string, 1, asset_string_len, stdout) == asset_string_len ? 0 : 1;
    }
    return std::fwrite(asset, 1, asset_len, stdout) == asset_len ? 0 : 1;
}
