/* Checks that every file of the program sees one and the same asset, of the size its declaration
   gives, and one mutable array that a write through any of them reaches; then writes the asset
   to standard output. C and C++ alike. */
#include "assets/v1/shared.h"
#include "shared_users.h"
#include "tally.h"

#include <stdio.h>

static int agrees(const char* language, struct shared_view view)
{
    unsigned char before = tally[0];
    if (view.shared != shared || view.shared_size != sizeof shared || view.tally != tally) {
        fprintf(stderr, "the %s file sees another asset, size or array\n", language);
        return 0;
    }
    view.tally[0] = (unsigned char)~before;
    if (tally[0] != (unsigned char)~before) {
        fprintf(stderr, "a write through the %s file did not reach the array\n", language);
        return 0;
    }
    return 1;
}

int main(void)
{
    int agreed = sizeof shared == shared_len + 1 && shared[shared_len] == 0;
    if (!agreed) {
        fputs("sizeof shared is not its length and the closing 0\n", stderr);
    }
#ifdef SHARED_IN_C
    agreed = agrees("C", shared_seen_in_c()) && agreed;
#endif
#ifdef SHARED_IN_CXX
    agreed = agrees("C++", shared_seen_in_cxx()) && agreed;
#endif
    if (!agreed) {
        return 1;
    }
    return fwrite(shared, 1, (size_t)shared_len, stdout) == shared_len ? 0 : 1;
}
