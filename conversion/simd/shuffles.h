#pragma once

namespace octavel {

// Whether the line coders may use the processor's byte shuffles. Their plain ways give the same
// text and bytes and stay the reference: Never lets the tests compare the two on processors that
// have the shuffles.
enum class Shuffles { WhereAvailable, Never };

} // namespace octavel
