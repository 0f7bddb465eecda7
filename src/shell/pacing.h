// Frame pacing at 60 frames per second, in cycles of 60 frames.
#pragma once

#include <cstdint>

struct FrameLimiter {
    int32_t cycleIndex;     // 0..59: the frame of the cycle paced next
    int32_t cycleStart;     // ms: when frame 0 of this cycle was booked
    int32_t lastFrameTime;  // ms: when the previous frame was booked; 0 = none
};

extern FrameLimiter frameLimiter;

void WaitForFrame();
void ResetFrameLimiter();
