/*
 * Asks poll() once whether a stream's descriptor can take output; a timeout or failed poll means
 * no.
 */
#include "output_room.h"

#include <poll.h>

namespace octavel::cli {

bool takesTextWithin(std::FILE* stream, int milliseconds)
{
    pollfd watched{::fileno(stream), POLLOUT, 0};
    return ::poll(&watched, 1, milliseconds) > 0 && (watched.revents & POLLOUT) != 0;
}

} // namespace octavel::cli
