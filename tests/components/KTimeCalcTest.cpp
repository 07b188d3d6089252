#include "components/KTimeCalc.h"

#include <gtest/gtest.h>

TEST(KTimeCalc, EstimatesTheTimeLeft)
{
    constexpr std::int64_t Elapsed = 100'000;
    const struct {
        std::int64_t Position, MaxPosition, Left;
    } cases[] = {{50, 100, Elapsed}, {0, 100, -Elapsed}, {100, 100, 0}, {1LL << 60, 1LL << 62, 3 * Elapsed}};
    for (const auto& [position, maxPosition, left] : cases) {
        TKTimeCalc watch;
        watch.Position = position;
        watch.MaxPosition = maxPosition;
        watch.Start();
        watch.StartTickCount -= Elapsed * 1000;
        EXPECT_NEAR(watch.GetTimeInt(), left, 100); // The clock runs on meanwhile.
    }
}

TEST(KTimeCalc, WritesHoursMinutesAndSeconds)
{
    for (const auto& [seconds, text] :
         {std::pair{-3700, "00:00:00"}, {59, "00:00:59"}, {60, "00:01:00"}, {3609, "01:00:09"}, {360'000, "100:00:00"}})
        EXPECT_EQ(TKTimeCalc::GetTimeString(seconds), text);
}
