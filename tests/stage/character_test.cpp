// One character: keys, jump, gravity, the move against Solid cells, and the
// cells it touches.
#include <gtest/gtest.h>

#include <limits>

#include "stage/collision.h"
#include "stage/stage.h"
#include "stage/tile_map.h"
#include "stage_support.h"

namespace {

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStageWorld(); }
    void TearDown() override { ResetTileMap(); }
};

// A closed box: Solid row 4 is the floor, columns 0 and 9 the walls.
// Characters standing on the floor rest at y = 4 x 32 - 2 = 126.
const std::vector<std::string> kBox = {
    "1........1", "1........1", "1........1", "1........1", "1111111111",
};
constexpr float kFloorY = 126.0f;

TEST_F(CharacterTest, WalkKeysSetSpeedAndPose) {
    LoadRows(kBox);
    struct Case {
        int left, right;
        float vx;
        int32_t pose;
    } cases[] = {
        {0, 0, 0.0f, kPoseIdle},
        {0, 1, 5.0f, kPoseWalkRight},
        {1, 0, -5.0f, kPoseWalkLeft},
        {1, 1, -5.0f, kPoseWalkLeft},  // left is tested last
    };
    for (const Case& k : cases) {
        Character c = MakeCharacter(1, 160.0f, kFloorY);
        Step(c, k.left, k.right);
        EXPECT_EQ(c.vx, k.vx) << k.left << k.right;
        EXPECT_EQ(c.x, 160.0f + k.vx) << k.left << k.right;
        EXPECT_EQ(c.pose, k.pose) << k.left << k.right;
        EXPECT_EQ(c.jumpsLeft, 1);
    }
}

TEST_F(CharacterTest, JumpFrame) {
    LoadRows(kBox);
    Character c = MakeCharacter(1, 160.0f, kFloorY);
    EXPECT_EQ(Step(c, 0, 1, 1).jumps, 1);
    EXPECT_EQ(c.vy, -4.3f);
    EXPECT_EQ(c.y, kFloorY - 4.3f);
    EXPECT_EQ(c.pose, kPoseAirborne);  // already on the jump frame
    EXPECT_EQ(c.jumpsLeft, 0);

    // No jump in the air: only gravity acts, and no jump is told.
    EXPECT_EQ(Step(c, 0, 0, 1).jumps, 0);
    EXPECT_FLOAT_EQ(c.vy, -4.1f);
}

TEST_F(CharacterTest, GravityReachesExactlyFour) {
    // No map: nothing blocks and there is never ground.
    Character c = MakeCharacter(1, 100.0f, 100.0f);
    for (int step = 1; step <= 19; ++step) {
        Step(c);
        EXPECT_FLOAT_EQ(c.vy, 0.2f * step) << step;
        EXPECT_LT(c.vy, 4.0f) << step;
    }
    for (int step = 20; step <= 25; ++step) {
        Step(c);
        EXPECT_EQ(c.vy, 4.0f) << step;
    }
    EXPECT_EQ(c.jumpsLeft, 0);
    EXPECT_EQ(c.pose, kPoseAirborne);
}

TEST_F(CharacterTest, RestingCycleOnASolidRow) {
    LoadRows(kBox);
    Character c = MakeCharacter(1, 160.0f, 100.0f);
    // Fall until the first landing.
    for (int frame = 0; frame < 100 && !(c.y == kFloorY && c.vy == 0.0f); ++frame) {
        Step(c);
    }
    ASSERT_EQ(c.y, kFloorY);
    ASSERT_EQ(c.vy, 0.0f);
    for (int cycle = 0; cycle < 3; ++cycle) {
        Step(c);
        EXPECT_FLOAT_EQ(c.y, 128.0f - 1.8f);
        EXPECT_FLOAT_EQ(c.vy, 0.2f);
        EXPECT_EQ(c.jumpsLeft, 1);
        Step(c);
        EXPECT_FLOAT_EQ(c.y, 128.0f - 1.4f);
        EXPECT_FLOAT_EQ(c.vy, 0.4f);
        EXPECT_EQ(c.jumpsLeft, 1);
        Step(c);
        EXPECT_EQ(c.y, kFloorY);
        EXPECT_EQ(c.vy, 0.0f);
        EXPECT_EQ(c.jumpsLeft, 1);
        EXPECT_EQ(c.pose, kPoseIdle);
    }
}

TEST_F(CharacterTest, WalkingStopsTwoPixelsFromWalls) {
    LoadRows(kBox);
    struct Case {
        int left, right;
        float stop;
    } cases[] = {
        {0, 1, 9 * 32 - 2.0f},        // wall column 9 on the right
        {1, 0, (0 + 1) * 32 + 2.0f},  // wall column 0 on the left
    };
    for (const Case& k : cases) {
        Character c = MakeCharacter(1, 150.0f, kFloorY);
        for (int frame = 0; frame < 40; ++frame) {
            Step(c, k.left, k.right);
            EXPECT_NE(c.vx, 0.0f);  // blocking never touches vx
        }
        EXPECT_EQ(c.x, k.stop);
        EXPECT_EQ(c.jumpsLeft, 1);
    }
}

TEST_F(CharacterTest, HeadBumpReversesOneFrameLate) {
    // One free row between the ceiling (row 1) and the floor (row 3).
    LoadRows({
        "......",
        "111111",
        "......",
        "111111",
    });
    const float floorY = 3 * 32 - 2.0f;
    const float stopY = 2 * 32 + 2.0f;
    Character c = MakeCharacter(1, 80.0f, floorY);
    Step(c, 0, 0, 1);
    for (int frame = 2; frame <= 8; ++frame) {
        Step(c);
        EXPECT_LT(c.vy, 0.0f);
        EXPECT_GT(c.y, stopY - 1.0f);
    }
    // The step of 2.7 carries both the bottom and the top corner into the
    // ceiling: the bottom probe cuts it to the stop and keeps vy.
    Step(c);
    EXPECT_EQ(c.y, stopY);
    EXPECT_FLOAT_EQ(c.vy, -2.7f);
    // Resting against the ceiling with vy -2.5, a top probe reverses it.
    Step(c);
    EXPECT_EQ(c.y, stopY);
    EXPECT_FLOAT_EQ(c.vy, 2.5f);
    // Then it falls back down to the floor.
    for (int frame = 0; frame < 30; ++frame) {
        Step(c);
    }
    EXPECT_EQ(c.jumpsLeft, 1);
    EXPECT_GE(c.y, floorY);
}

TEST_F(CharacterTest, HeadBumpSpeedDecidesWhichProbeMeetsTheRow) {
    LoadRows({
        "111",
        "...",
        "...",
    });
    const float stopY = 32 + 2.0f;
    struct Case {
        float vyBefore;  // the speed before this frame's gravity
        float vyAfter;
    } cases[] = {
        {-3.4f, -3.2f},  // below -3: bottom probe, step cut, vy kept
        {-3.2f, 3.0f},   // -3.0: top probe, vy reversed
        {-1.4f, 1.2f},   // -1.2: still the top probe
    };
    for (const Case& k : cases) {
        Character c = MakeCharacter(1, 48.0f, stopY);
        c.vy = k.vyBefore;
        Step(c);
        EXPECT_EQ(c.y, stopY) << k.vyBefore;
        EXPECT_FLOAT_EQ(c.vy, k.vyAfter) << k.vyBefore;
    }
}

TEST_F(CharacterTest, StraddlingCharacterStands) {
    LoadRows({
        "....",
        "....",
        ".1..",
    });
    // One bottom corner over the Solid cell (column 1), the other over an
    // empty one: either is enough to stand.
    for (float x : {32.5f, 63.5f}) {
        Character c = MakeCharacter(1, x, 62.0f);
        for (int frame = 0; frame < 6; ++frame) {
            Step(c);
            EXPECT_EQ(c.jumpsLeft, 1) << x;
        }
        EXPECT_EQ(c.y, 62.0f) << x;
    }
    // A pixel further out both corners are free: it falls.
    Character c = MakeCharacter(1, 65.5f, 62.0f);
    Step(c);
    EXPECT_EQ(c.jumpsLeft, 0);
}

TEST_F(CharacterTest, PoseTrailsTheGroundByOneFrame) {
    LoadRows({
        "......",
        "11....",
    });
    Character c = MakeCharacter(1, 60.0f, 30.0f);
    Step(c, 0, 1);  // walks off the ledge this frame
    EXPECT_EQ(c.jumpsLeft, 0);
    EXPECT_EQ(c.pose, kPoseWalkRight);
    Step(c, 0, 1);
    EXPECT_EQ(c.pose, kPoseAirborne);
}

TEST_F(CharacterTest, TouchedCells) {
    // Row 1 of the map holds the tested cell; the character's centre is at
    // y, so the bottom samples are at y + 2 and the upper ones at y.
    struct Case {
        const char* what;
        char cell;
        float y;
        bool crushed;
        bool atGoal;
    } cases[] = {
        {"deadly under the feet", '2', 30.0f, true, false},
        {"deadly a pixel lower", '3', 29.5f, false, false},
        {"deadly value 5", '5', 30.0f, true, false},
        {"goal under the feet", 'G', 30.0f, false, true},
        {"deadly at the top pixel row only", '4', 64.5f, false, false},
        {"deadly at the centre height", '4', 63.5f, true, false},
        {"value 7 is nothing", '7', 40.0f, false, false},
        {"solid is nothing here", '1', 40.0f, false, false},
    };
    for (const Case& k : cases) {
        LoadRows({"...", std::string(3, k.cell), "..."});
        Character c = MakeCharacter(2, 48.0f, k.y);
        StageEvents events;
        CheckTouchedTiles(c, events);
        EXPECT_EQ(c.crushed == 1, k.crushed) << k.what;
        EXPECT_EQ(c.pose == kPoseCrushed, k.crushed) << k.what;
        EXPECT_EQ(events.crushes, k.crushed ? 1 : 0) << k.what;
        EXPECT_EQ(c.atGoal == 1, k.atGoal) << k.what;
    }
}

TEST_F(CharacterTest, FallingIntoDeadlyAndGoalCells) {
    // Deadly and Goal cells do not block: the character falls into them;
    // atGoal stays set after it has moved on.
    LoadRows({
        "...",
        "...",
        "G..",
        "...",
        "...",
        "222",
    });
    Character c = MakeCharacter(1, 16.0f, 10.0f);
    int frames = 0;
    while (!c.crushed && frames < 200) {
        Step(c);
        ++frames;
    }
    EXPECT_EQ(c.crushed, 1);
    EXPECT_EQ(c.atGoal, 1);
    // Crushed in the first frame its bottom samples reach row 5, falling at
    // 4 pixels a frame.
    EXPECT_GE(c.y + 2.0f, 5 * 32.0f);
    EXPECT_LT(c.y + 2.0f - 4.0f, 5 * 32.0f);
}

TEST_F(CharacterTest, CrushWrites) {
    for (int32_t playerNo : {1, 2}) {
        Character c = MakeCharacter(playerNo, 10.0f, 10.0f);
        c.animFrames = 37;
        c.deathFrames = 4;
        stage.firstCharacterCrushed = playerNo == 1 ? 0 : 1;
        StageEvents events;
        CrushCharacter(c, events);
        EXPECT_EQ(c.crushed, 1);
        EXPECT_EQ(c.pose, kPoseCrushed);
        EXPECT_EQ(c.animFrames, 0);
        EXPECT_EQ(c.deathFrames, 4);
        EXPECT_EQ(events.crushes, 1);
        EXPECT_EQ(stage.firstCharacterCrushed, playerNo == 1 ? 1 : 0);
        // Crushed shows whatever the keys say.
        Step(c, 0, 1, 1);
        EXPECT_EQ(c.pose, kPoseCrushed);
    }
}

TEST_F(CharacterTest, OutsideTheMapEverythingIsFree) {
    LoadRows({
        "..",
        "11",
    });
    // Walking left off the map: px between -32 and 0 still reads column 0,
    // so the ground holds until the corner passes -32.
    Character c = MakeCharacter(1, 10.0f, 30.0f);
    for (int frame = 0; frame < 8; ++frame) {
        Step(c, 1, 0);
    }
    EXPECT_EQ(c.x, -30.0f);
    EXPECT_EQ(c.jumpsLeft, 1);
    Step(c, 1, 0);
    EXPECT_EQ(c.x, -35.0f);
    EXPECT_EQ(c.jumpsLeft, 0);
}

TEST_F(CharacterTest, ProbeResultFollowsTheStepNotTheEdge) {
    LoadRows({
        "...",
        "111",
        "...",
    });
    Character c = MakeCharacter(1, 48.0f, 30.0f);
    // A Top probe whose point is in the Solid row while moving down lands.
    float stepX = 0.0f;
    float stepY = 5.0f;
    EXPECT_EQ(ProbeCorner(c, stepX, stepY, kSideTop, kSideLeft), kSideBottom);
    EXPECT_EQ(stepY, 32.0f - 30.0f - 1.0f - 1.0f);
    // A free point leaves both steps alone.
    stepY = 0.5f;
    EXPECT_EQ(ProbeCorner(c, stepX, stepY, kSideBottom, kSideLeft), kSideNoHit);
    EXPECT_EQ(stepY, 0.5f);
    // Horizontal cuts when stepY is 0.
    LoadRows({
        "....",
        ".1.1",
        "....",
    });
    Character w = MakeCharacter(1, 80.0f, 40.0f);
    stepY = 0.0f;
    stepX = 20.0f;
    EXPECT_EQ(ProbeCorner(w, stepX, stepY, kSideTop, kSideRight), kSideRight);
    EXPECT_EQ(stepX, 96.0f - 80.0f - 1.0f - 1.0f);
    stepX = -20.0f;
    EXPECT_EQ(ProbeCorner(w, stepX, stepY, kSideTop, kSideLeft), kSideLeft);
    EXPECT_EQ(stepX, 64.0f - 80.0f + 1.0f + 1.0f);
}

TEST_F(CharacterTest, ProbeWithNoStepInsideASolidCellIsFatal) {
    LoadRows({"1"});
    Character c = MakeCharacter(1, 16.0f, 16.0f);
    float stepX = 0.0f;
    float stepY = 0.0f;
    EXPECT_THROW(ProbeCorner(c, stepX, stepY, kSideTop, kSideLeft), FatalErrorThrown);
}

TEST_F(CharacterTest, NonsenseCoordinatesAreOutsideTheMap) {
    LoadRows({"11", "11"});
    for (float bad : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f}) {
        Character c = MakeCharacter(1, bad, 20.0f);
        Step(c, 0, 1);
        EXPECT_EQ(c.jumpsLeft, 0);
        EXPECT_EQ(c.crushed, 0);
    }
}

}  // namespace
