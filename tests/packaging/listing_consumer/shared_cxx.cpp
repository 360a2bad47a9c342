// The declarations as C++ sees them: the length types asked for, the sizes they give, and a
// mutable array.
#include "assets/v1/shared.h"
#include "count_long.h"
#include "count_size.h"
#include "shared_users.h"
#include "tally.h"

#include <cstddef>
#include <type_traits>

// HEADER_DIR keeps the header out of reach of its bare name.
#if __has_include("shared.h")
#error "shared.h is found without its folder"
#endif

static_assert(std::is_same_v<decltype(shared_len), const unsigned long long>);
static_assert(std::is_same_v<std::remove_const_t<decltype(tally_len)>, unsigned int>);
static_assert(std::is_same_v<decltype(count_long_len), const unsigned long>);
static_assert(std::is_same_v<decltype(count_size_len), const std::size_t>);
static_assert(std::is_same_v<decltype(tally), unsigned char[64]>);
static_assert(std::is_same_v<decltype(count_long), const unsigned char[1]>);
// A string's own 0 follows its one byte.
static_assert(sizeof count_size == 2);

extern "C" shared_view shared_seen_in_cxx()
{
    return {shared, sizeof shared, tally};
}
