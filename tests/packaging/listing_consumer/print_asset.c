/* Writes the embedded asset, its part from offset 16, its string literals' copy, its assembled
   listing or the assembled part from offset 16 to standard output. */
#include "asset.h"
#include "asset_asm.h"
#include "asset_incbin.h"
#include "asset_part.h"
#include "asset_string.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Picks one embedded array by a single command-line argument, checks its layout in every mode but
   "part", and writes its bytes to standard output. A failed check returns 1 before anything is
   written, and a short write returns 1 too. The two functions declared here are defined in
   asset_checks.c, so the default mode tests the asset as another file of the program sees it. */
int asset_is_aligned(void);
int asset_ends_with_nul(void);

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "part") == 0) {
        return fwrite(asset_part, 1, (size_t)asset_part_len, stdout) == asset_part_len ? 0 : 1;
    }
    if (argc == 2 && strcmp(argv[1], "string") == 0) {
        /* The size test comes first, so the index read next is the array's last byte: a length of
           5 needs a sizeof of 6. */
        if (sizeof asset_string != asset_string_len + 1 || asset_string[asset_string_len] != 0 ||
            (uintptr_t)asset_string % 16 != 0) {
            fputs("the string's copy is not aligned to 16 or lacks its closing 0\n", stderr);
            return 1;
        }
        return fwrite(asset_string, 1, (size_t)asset_string_len, stdout) == asset_string_len ? 0
                                                                                             : 1;
    }
    if (argc == 2 && strcmp(argv[1], "asm") == 0) {
        if (sizeof asset_asm != asset_asm_len + 1 || asset_asm[asset_asm_len] != 0 ||
            (uintptr_t)asset_asm % 64 != 0) {
            fputs("the assembled copy is not aligned to 64 or lacks its closing 0\n", stderr);
            return 1;
        }
        return fwrite(asset_asm, 1, (size_t)asset_asm_len, stdout) == asset_asm_len ? 0 : 1;
    }
    if (argc == 2 && strcmp(argv[1], "incbin") == 0) {
        /* No closing 0 is looked for here, as the array must hold exactly its 100 bytes. */
        if (sizeof asset_incbin != 100 || sizeof asset_incbin_len != sizeof(unsigned) ||
            (uintptr_t)asset_incbin % 16 != 0) {
            fputs("the included part is not aligned to 16 or not of 100 bytes\n", stderr);
            return 1;
        }
        return fwrite(asset_incbin, 1, asset_incbin_len, stdout) == asset_incbin_len ? 0 : 1;
    }
    /* No argument, an unknown word or extra arguments all end up here. */
    if (!asset_is_aligned() || !asset_ends_with_nul()) {
        fputs("the asset is not aligned to 64 or lacks its closing 0\n", stderr);
        return 1;
    }
    return fwrite(asset, 1, (size_t)asset_len, stdout) == asset_len ? 0 : 1;
}
