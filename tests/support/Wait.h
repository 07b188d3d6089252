#pragma once

#include <chrono>
#include <functional>

/// Runs the event loop until the condition holds. False when it still doesn't after the limit, which is only
/// there to end a failing test.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));
