/* A second file of the program that includes the asset's declarations. */
#include "asset.h"

#include <stdint.h>

int asset_is_aligned(void)
{
    return (uintptr_t)asset % 64 == 0;
}

int asset_ends_with_nul(void)
{
    return sizeof asset == asset_len + 1 && asset[asset_len] == 0;
}
