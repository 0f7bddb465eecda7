// Frame pacing against a fake clock: what each frame sleeps and when cycles
// are anchored.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/pacing.h"
#include "shell/shell_state.h"

namespace {

int64_t fakeClock;        // unmasked milliseconds
std::vector<int> sleeps;  // every sleep asked for, in order

int32_t FakeNow() { return static_cast<int32_t>(fakeClock & 0x7fffffff); }
void FakeSleep(int ms) {
    sleeps.push_back(ms);
    fakeClock += ms;
}

class Pacing : public ::testing::Test {
protected:
    void SetUp() override {
        shell.frameLimiter = FrameLimiter{};
        SetPacingClock(FakeNow, FakeSleep);
        sleeps.clear();
    }
    void TearDown() override { SetPacingClock(nullptr, nullptr); }

    // One frame: `workMs` of work, then the wait. Returns what it slept.
    int Frame(int64_t workMs) {
        fakeClock += workMs;
        size_t before = sleeps.size();
        WaitForFrame();
        int slept = 0;
        for (size_t i = before; i < sleeps.size(); i++)
            slept += sleeps[i];
        return slept;
    }
    // Frame 0 of the first cycle, booked at `start`.
    void FirstFrameAt(int64_t start) {
        fakeClock = start;
        ASSERT_EQ(Frame(0), 0);
    }
};

TEST_F(Pacing, FirstFrameNeverSleepsAndSecondIsDue16msLater) {
    FirstFrameAt(5000);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(shell.frameLimiter.cycleStart, 5000);
    EXPECT_EQ(Frame(3), 13);
    EXPECT_EQ(fakeClock, 5016);
}

TEST_F(Pacing, FramesFollowTheTruncatedGridAndTheNextCycleIsDueOneSecondLater) {
    FirstFrameAt(5000);
    // Frames 1..59 with no work land exactly on the whole-millisecond grid.
    for (int i = 1; i < 60; i++) {
        Frame(0);
        ASSERT_EQ(fakeClock, 5000 + (i * 1000) / 60) << "frame " << i;
    }
    EXPECT_EQ(fakeClock, 5983);
    EXPECT_EQ(Frame(0), 17);
    EXPECT_EQ(fakeClock, 6000);
    EXPECT_EQ(shell.frameLimiter.cycleStart, 6000);
    EXPECT_EQ(shell.frameLimiter.cycleIndex, 1);
}

TEST_F(Pacing, ALateFrameIsMadeUpWithinItsCycle) {
    FirstFrameAt(1000);
    for (int i = 1; i <= 9; i++)
        Frame(0);
    EXPECT_EQ(Frame(0), 16);  // frame 10, booked on time at +166
    EXPECT_EQ(fakeClock, 1166);
    // Frame 11 starts 100 ms late; 11..16 (due at +183..+266) skip their sleep.
    EXPECT_EQ(Frame(100), 0);
    for (int i = 12; i <= 16; i++)
        EXPECT_EQ(Frame(1), 0) << "frame " << i;
    // Frame 17 is due at +283 again.
    Frame(1);
    EXPECT_EQ(fakeClock, 1283);
}

TEST_F(Pacing, ASlowCycleIsNotMadeUp) {
    FirstFrameAt(0 + 100);
    for (int i = 1; i < 60; i++)
        ASSERT_EQ(Frame(20), 0) << "frame " << i;
    // Frame 0 of the next cycle, reached 1200 ms after the first: no sleep,
    // and the new grid starts where it is booked.
    EXPECT_EQ(Frame(20), 0);
    EXPECT_EQ(shell.frameLimiter.cycleStart, 100 + 60 * 20);
    EXPECT_EQ(Frame(0), 16);
}

TEST_F(Pacing, APauseRunsTheRestOfTheCycleWithoutSleeping) {
    FirstFrameAt(2000);
    for (int i = 1; i <= 30; i++)
        Frame(1);
    EXPECT_EQ(Frame(5000), 0);  // frame 31, after the pause
    for (int i = 32; i < 60; i++)
        ASSERT_EQ(Frame(1), 0) << "frame " << i;
    EXPECT_EQ(Frame(1), 0);  // frame 0 of the next cycle
    EXPECT_EQ(shell.frameLimiter.cycleStart, static_cast<int32_t>(fakeClock));
    EXPECT_EQ(Frame(0), 16);
}

// The platform clock is masked to 31 bits: it drops back to 0 every ~24.8
// days. The game must neither stop nor sleep long there.
TEST_F(Pacing, ClockWrapNeverSleepsLongerThanAFrameAndTheGridRecovers) {
    const int64_t wrap = int64_t{1} << 31;
    // Cases: the wrap mid-cycle, and right at a cycle's frame 0.
    for (int64_t start : {wrap - 500, wrap - 1000, wrap - 17, wrap - 1}) {
        SCOPED_TRACE(start);
        shell.frameLimiter = FrameLimiter{};
        sleeps.clear();
        FirstFrameAt(start);
        for (int i = 0; i < 180; i++)
            Frame(1);
        for (int s : sleeps)
            ASSERT_LE(s, kFrameWaitLimitMs);
        // Three cycles: at most one of them runs on the cut waits. Well past
        // the wrap, the grid is anchored after it and paces as before.
        EXPECT_GT(fakeClock, wrap);
        EXPECT_LT(fakeClock, start + 3 * 1000 + 60 * 17 + 180);
        EXPECT_LT(shell.frameLimiter.cycleStart, 4000);
        int64_t cycleStart = shell.frameLimiter.cycleStart;
        for (int i = 0; i < 59; i++)
            Frame(0);
        EXPECT_EQ(FakeNow(), cycleStart + 983);
    }
}

}  // namespace
