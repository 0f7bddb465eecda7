// Frame pacing at 60 frames per second, in cycles of 60 frames.
#pragma once

#include <cstdint>

struct FrameLimiter {
    int32_t cycleIndex = 0;     // 0..59: the frame of the cycle paced next
    int32_t cycleStart = 0;     // ms: when frame 0 of this cycle was booked
    int32_t lastFrameTime = 0;  // ms: when the previous frame was booked; 0 = none
};

void WaitForFrame();

// One frame's length in whole milliseconds, rounded up: the longest single
// wait that WaitForFrame ever sleeps.
constexpr int32_t kFrameWaitLimitMs = 17;

// The clock WaitForFrame reads and sleeps on: the platform's NowMs/SleepMs
// unless a test puts in its own. Null for either restores the platform's.
// A reset of the shell keeps the clock that is set.
void SetPacingClock(int32_t (*now)(), void (*sleep)(int ms));
