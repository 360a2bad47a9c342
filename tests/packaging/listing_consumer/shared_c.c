/* The declarations as C sees them: the length types asked for, the sizes they give, and a
   mutable array. */
#include "assets/v1/shared.h"
#include "count_long.h"
#include "count_size.h"
#include "shared_users.h"
#include "tally.h"

#include <stddef.h>

/* HEADER_DIR keeps the header out of reach of its bare name. */
#if __has_include("shared.h")
#error "shared.h is found without its folder"
#endif

_Static_assert(_Generic(shared_len, unsigned long long: 1, default: 0), "shared_len");
_Static_assert(_Generic(tally_len, unsigned int: 1, default: 0), "tally_len");
_Static_assert(_Generic(count_long_len, unsigned long: 1, default: 0), "count_long_len");
_Static_assert(_Generic(count_size_len, size_t: 1, default: 0), "count_size_len");
_Static_assert(sizeof tally == 64 && sizeof count_long == 1, "array sizes");
/* A string's own 0 follows its one byte. */
_Static_assert(sizeof count_size == 2, "string size");

struct shared_view shared_seen_in_c(void)
{
    struct shared_view view = {shared, sizeof shared, tally};
    return view;
}
