#pragma once

#include <cstdint>
#include <string>

namespace octavel {

// How a run ended, either way, with its message for the user.
struct RunOutcome {
    enum class Result { Refused, Failed, Cancelled, Done };

    Result result;
    std::string message;
    std::uint64_t bytes = 0; // the source's bytes listed, or the bytes a listing gave back
};

} // namespace octavel
