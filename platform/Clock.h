#pragma once

#include <chrono>
#include <cstdint>

/// Milliseconds on a clock that never jumps.
inline std::int64_t GetTickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
