#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string>

/// A stopwatch that estimates the time left of a job from its progress.
class TKTimeCalc : public TComponent
{
public:
    using TComponent::TComponent;

    /// GetTickCount() at the last Start.
    std::int64_t StartTickCount = 0;

    /// The amount done and the whole amount, in any one unit.
    std::int64_t Position = 0;
    std::int64_t MaxPosition = 0;

    void Start();
    void Reset() { StartTickCount = 0; }

    /// The seconds left. Before any progress it is minus the seconds elapsed.
    std::int64_t GetTimeInt() const;

    /// hh:mm:ss, with as many digits for the hours as they need. A negative time is 00:00:00.
    static std::string GetTimeString(std::int64_t seconds);
};
