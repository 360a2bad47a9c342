#pragma once

namespace octavel {

// What becomes of a target whose file holds already what the run wrote.
enum class UnchangedTarget {
    Replace,
    // Left as it is, its time too, so that build tools see nothing new to compile.
    Keep,
};

} // namespace octavel
