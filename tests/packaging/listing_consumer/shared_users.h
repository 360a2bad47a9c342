/* What each file of shared_asset tells its main of the listings it includes. */
#ifndef SHARED_USERS_H
#define SHARED_USERS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct shared_view {
    const unsigned char* shared;
    size_t shared_size;
    unsigned char* tally;
};

struct shared_view shared_seen_in_c(void);
struct shared_view shared_seen_in_cxx(void);

#ifdef __cplusplus
}
#endif

#endif
