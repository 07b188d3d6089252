#include "components/KTimeCalc.h"

#include "platform/Clock.h"

#include <algorithm>
#include <limits>

namespace {

std::string TwoDigits(std::int64_t number)
{
    return (number < 10 ? "0" : "") + std::to_string(number);
}

} // namespace

void TKTimeCalc::Start()
{
    StartTickCount = GetTickCount();
}

std::int64_t TKTimeCalc::GetTimeInt() const
{
    const std::int64_t elapsed = (GetTickCount() - StartTickCount) / 1000;
    if (Position < 1)
        return -elapsed;
    // The size can come from a server, so even 64 bits may not hold the product.
    using Limits = std::numeric_limits<std::int64_t>;
    const __int128 left = static_cast<__int128>(MaxPosition) * elapsed / Position - elapsed;
    return static_cast<std::int64_t>(std::clamp<__int128>(left, Limits::min(), Limits::max()));
}

std::string TKTimeCalc::GetTimeString(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(seconds, 0);
    return TwoDigits(seconds / 3600) + ':' + TwoDigits(seconds / 60 % 60) + ':' + TwoDigits(seconds % 60);
}
