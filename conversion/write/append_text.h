#pragma once

#include <cstring>
#include <string_view>

namespace octavel {

// Copies `text` to `out`, which has the room, and returns the end of the copy.
inline char* appendText(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

} // namespace octavel
