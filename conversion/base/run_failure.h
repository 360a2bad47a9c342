#pragma once

namespace octavel {

// Why a run's streaming from its source into its sink stopped, in either direction.
enum class RunFailure {
    None,
    Read,
    Write,
    Cancelled,
    Fault, // the source is not what it must be: a listing that cannot be read back
};

} // namespace octavel
