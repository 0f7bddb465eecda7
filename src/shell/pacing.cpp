// Frame pacing: 60 frames per second in cycles of 60 frames. Every frame of a
// cycle is due at a fixed offset from the moment the cycle's frame 0 was
// booked; frames that ran late are made up within the cycle, a late cycle as
// a whole is not made up.
#include "shell/pacing.h"

#include "platform/platform.h"
#include "shell/shell_state.h"

constexpr int32_t kFramesPerCycle = 60;
constexpr int32_t kCycleLengthMs = 1000;
constexpr double kFrameLengthMs = 16.666666666666668;  // 1000 / 60 in double

static int32_t (*pacingNow)() = NowMs;
static void (*pacingSleep)(int ms) = SleepMs;

void SetPacingClock(int32_t (*now)(), void (*sleep)(int ms)) {
    pacingNow = now ? now : NowMs;
    pacingSleep = sleep ? sleep : SleepMs;
}

// The moment, in clock milliseconds, at which the frame to pace is due.
// Worked out in 64 bits: near the top of the 31-bit clock the sum passes
// INT32_MAX, which a 32-bit sum or cast could not hold.
static int64_t FrameDueTime() {
    if (shell.frameLimiter.cycleIndex == 0)
        return static_cast<int64_t>(shell.frameLimiter.cycleStart) + kCycleLengthMs;
    double due = shell.frameLimiter.cycleIndex * kFrameLengthMs + shell.frameLimiter.cycleStart;
    return static_cast<int64_t>(due);  // truncation toward zero; always in range
}

void WaitForFrame() {
    int32_t now = pacingNow();

    bool firstFrameOfRun =
        shell.frameLimiter.cycleIndex == 0 && shell.frameLimiter.lastFrameTime == 0;
    if (!firstFrameOfRun) {
        int64_t wait = FrameDueTime() - now;
        // While the clock runs forward a frame is never due more than one
        // frame's length after the previous one was booked, so no honest wait
        // exceeds 17 ms. A longer one means the clock went backwards: the
        // platform clock is masked to 31 bits and wraps to 0 every ~24.8
        // days. The due times then lie ~2^31 ms ahead, so each wait is cut
        // to one frame's length: the rest of that cycle runs at 17 ms a frame
        // and the next cycle's frame 0 anchors a fresh grid after the wrap.
        if (wait > kFrameWaitLimitMs)
            wait = kFrameWaitLimitMs;
        if (wait >= 1)
            pacingSleep(static_cast<int>(wait));
    }

    int32_t after = pacingNow();
    if (shell.frameLimiter.cycleIndex == 0)
        shell.frameLimiter.cycleStart = after;
    shell.frameLimiter.lastFrameTime = after;
    shell.frameLimiter.cycleIndex = (shell.frameLimiter.cycleIndex + 1) % kFramesPerCycle;
}
