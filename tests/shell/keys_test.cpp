// Keyboard hold counters read from the headless keyboard.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/headless.h"
#include "shell/keys.h"

namespace {

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformResetForTests();
        HeadlessSelect();
        shell = ShellState{};
    }
    void TearDown() override { PlatformResetForTests(); }

    // One frame's read with exactly these keys down.
    void Read(std::initializer_list<int> down) {
        uint8_t keys[256] = {};
        for (int k : down)
            keys[k] = 1;
        HeadlessSetKeys(keys);
        UpdateKeyHoldCounters();
    }
};

TEST_F(Keys, CountsConsecutiveFramesAndResetsOnRelease) {
    // Frame by frame: which keys are down, then the expected A and SPACE counters.
    struct Step {
        std::initializer_list<int> down;
        int32_t a, space;
    };
    const Step steps[] = {
        {{kKeyA}, 1, 0},
        {{kKeyA, kKeySpace}, 2, 1},
        {{kKeyA, kKeySpace}, 3, 2},
        {{kKeySpace}, 0, 3},         // A let go for one frame...
        {{kKeyA, kKeySpace}, 1, 4},  // ...is a new press
        {{}, 0, 0},
    };
    int frame = 0;
    for (const Step& step : steps) {
        Read(step.down);
        EXPECT_EQ(shell.keyHoldCounters[kKeyA], step.a) << "frame " << frame;
        EXPECT_EQ(shell.keyHoldCounters[kKeySpace], step.space) << "frame " << frame;
        frame++;
    }
}

TEST_F(Keys, EveryCodeIsCountedAndTwoKeysPressTogether) {
    Read({0, 200, 255, kKeyS, kKeyD});
    for (int k : {0, 200, 255, kKeyS, kKeyD})
        EXPECT_TRUE(KeyPressed(k)) << k;
    EXPECT_FALSE(KeyHeld(kKeyA));
    Read({0});
    EXPECT_TRUE(KeyHeld(0));
    EXPECT_FALSE(KeyPressed(0));
    EXPECT_FALSE(KeyHeld(255));
}

TEST_F(Keys, AKeyDownAndUpBetweenTwoReadsIsNeverSeen) {
    Read({});
    uint8_t keys[256] = {};
    keys[kKeyR] = 1;
    HeadlessSetKeys(keys);
    keys[kKeyR] = 0;
    HeadlessSetKeys(keys);
    UpdateKeyHoldCounters();
    EXPECT_EQ(shell.keyHoldCounters[kKeyR], 0);
}

TEST_F(Keys, AKeyHeldForeverStaysHeldWithoutOverflow) {
    shell.keyHoldCounters[kKeyW] = INT32_MAX - 1;
    Read({kKeyW});
    EXPECT_EQ(shell.keyHoldCounters[kKeyW], INT32_MAX);
    Read({kKeyW});
    EXPECT_EQ(shell.keyHoldCounters[kKeyW], INT32_MAX);
    EXPECT_TRUE(KeyHeld(kKeyW));
    EXPECT_FALSE(KeyPressed(kKeyW));
}

TEST_F(Keys, StageInputWalksWhileHeldAndJumpsOnPressesOnly) {
    // One key's counter, then the stage input it gives (p1 left, p1 right,
    // p2 left, p2 right, jump).
    struct Case {
        int key;
        int32_t counter;
        bool p1Left, p1Right, p2Left, p2Right, jump;
    };
    const Case cases[] = {
        {kKeyA, 1, true, false, false, false, false},
        {kKeyD, 7, false, true, false, false, false},
        {kKeyJ, 2, false, false, true, false, false},
        {kKeyL, 1, false, false, false, true, false},
        {kKeySpace, 1, false, false, false, false, true},
        {kKeyW, 1, false, false, false, false, true},
        {kKeyI, 1, false, false, false, false, true},
        {kKeySpace, 2, false, false, false, false, false},  // held is not a jump
        {kKeyW, 9, false, false, false, false, false},
        {kKeyS, 1, false, false, false, false, false},  // not a stage key
    };
    for (const Case& k : cases) {
        shell = ShellState{};
        shell.keyHoldCounters[k.key] = k.counter;
        const StageInput input = ReadStageInput();
        EXPECT_EQ(input.player1.left, k.p1Left) << k.key;
        EXPECT_EQ(input.player1.right, k.p1Right) << k.key;
        EXPECT_EQ(input.player2.left, k.p2Left) << k.key;
        EXPECT_EQ(input.player2.right, k.p2Right) << k.key;
        EXPECT_EQ(input.jump, k.jump) << k.key << " " << k.counter;
    }
}

}  // namespace
