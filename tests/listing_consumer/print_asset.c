/* Writes the embedded asset, or its part from offset 16, to standard output. */
#include "asset.h"
#include "asset_part.h"

#include <stdio.h>
#include <string.h>

int asset_is_aligned(void);
int asset_ends_with_nul(void);

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "part") == 0) {
        return fwrite(asset_part, 1, (size_t)asset_part_len, stdout) == asset_part_len ? 0 : 1;
    }
    if (!asset_is_aligned() || !asset_ends_with_nul()) {
        fputs("the asset is not aligned to 64 or lacks its closing 0\n", stderr);
        return 1;
    }
    return fwrite(asset, 1, (size_t)asset_len, stdout) == asset_len ? 0 : 1;
}
