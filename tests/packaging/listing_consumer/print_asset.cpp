// Writes the embedded asset, its string literals' copy, its assembled listing or the assembler's
// copy of its bytes to standard output.
#include "asset.h"
#include "asset_asm.h"
#include "asset_incbin.h"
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
    if (argc == 2 && std::strcmp(argv[1], "asm") == 0) {
        static_assert(sizeof asset_asm == sizeof asset, "the assembled copy is of another size");
        return std::fwrite(asset_asm, 1, asset_asm_len, stdout) == asset_asm_len ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "incbin") == 0) {
        // One 0 after the bytes, in memory that the program may write.
        if (sizeof asset_incbin != asset_incbin_len + 1 || asset_incbin[asset_incbin_len] != 0) {
            std::fputs("the included copy lacks its closing 0\n", stderr);
            return 1;
        }
        asset_incbin[asset_incbin_len] = 1;
        return std::fwrite(asset_incbin, 1, asset_incbin_len, stdout) == asset_incbin_len ? 0 : 1;
    }
    return std::fwrite(asset, 1, asset_len, stdout) == asset_len ? 0 : 1;
}
