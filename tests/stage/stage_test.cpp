// A stage as a whole: setup, keys, view edges, scrolling, stop and outcome.
#include <gtest/gtest.h>

#include <cstring>

#include "stage/character.h"
#include "stage/stage.h"
#include "stage/tile_map.h"
#include "stage_support.h"

namespace {

class StageTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStageWorld(); }
    void TearDown() override { ResetTileMap(); }

    // Writes rows as the level's map file and sets the level up.
    void StartLevel(const std::vector<std::string>& rows, int32_t level = 1) {
        static const char* const kNames[] = {"easy.fmf", "middle.fmf", "hardest.fmf"};
        WriteMapFile(kNames[level - 1], MakeFmf(MapFromRows(rows)));
        SetupStage(level);
    }

    // An empty map of 20 columns and the given rows with a floor on row 2:
    // characters stand at y = 62.
    static std::vector<std::string> FloorMap(size_t height) {
        std::vector<std::string> rows(height, std::string(20, '.'));
        if (height > 2) {
            rows[2] = std::string(20, '1');
        }
        return rows;
    }

    // Holds the character where it is: its speed after gravity is 0.
    static void Hover(Character& c, float y) {
        c.y = y;
        c.vy = -0.2f;
    }
};

TEST_F(StageTest, SetupPlacesCharactersAndLoadsTheLevel) {
    for (int32_t level = 1; level <= 3; ++level) {
        std::vector<std::string> rows = FloorMap(20);
        rows[5][0] = static_cast<char>('0' + level + 1);
        WriteMapFile(level == 1   ? "easy.fmf"
                     : level == 2 ? "middle.fmf"
                                  : "hardest.fmf",
                     MakeFmf(MapFromRows(rows)));
    }
    stage.scroll = 7.0f;
    stage.stageStopped = 1;
    stage.firstCharacterCrushed = 1;
    stage.difficulty = kDifficultyHardest;
    stage.player1.crushed = 1;
    stage.player2.deathFrames = 12;
    SetupStage(2);
    EXPECT_EQ(CellAtIndex(0, 5), 3);
    EXPECT_EQ(stage.scroll, 0.0f);
    EXPECT_EQ(stage.stageStopped, 0);
    EXPECT_EQ(stage.firstCharacterCrushed, 1);  // left as it was
    EXPECT_EQ(stage.difficulty, 2);             // written by the caller
    for (const Character* c : {&stage.player1, &stage.player2}) {
        const bool first = c == &stage.player1;
        EXPECT_EQ(c->playerNo, first ? 1 : 2);
        EXPECT_EQ(c->x, first ? 48.0f : 592.0f);
        EXPECT_EQ(c->y, 20.0f);
        EXPECT_EQ(c->hitWidth, 2);
        EXPECT_EQ(c->hitHeight, 2);
        EXPECT_EQ(c->jumpsLeft, 1);
        EXPECT_EQ(c->vx, 0.0f);
        EXPECT_EQ(c->vy, 0.0f);
        EXPECT_EQ(c->crushed, 0);
        EXPECT_EQ(c->atGoal, 0);
        EXPECT_EQ(c->animFrames, 0);
        EXPECT_EQ(c->deathFrames, 0);
        EXPECT_EQ(c->pose, kPoseIdle);
    }
    SetupStage(3);
    EXPECT_EQ(CellAtIndex(0, 5), 4);
}

TEST_F(StageTest, MissingLevelMapIsFatal) { EXPECT_THROW(SetupStage(1), FatalErrorThrown); }

TEST_F(StageTest, InputDrivesBothCharacters) {
    StartLevel(FloorMap(20));
    stage.player1.y = stage.player2.y = 62.0f;
    StageInput input;
    input.player1.left = true;
    input.player2.right = true;
    StageEvents events = UpdateStage(input);
    EXPECT_EQ(events.outcome, kOutcomeRunning);
    EXPECT_EQ(events.jumps, 0);
    EXPECT_EQ(stage.player1.vx, -5.0f);
    EXPECT_EQ(stage.player1.pose, kPoseWalkLeft);
    EXPECT_EQ(stage.player2.vx, 5.0f);
    EXPECT_EQ(stage.player2.pose, kPoseWalkRight);
    EXPECT_GE(stage.player1.vy, 0.0f);
    EXPECT_EQ(stage.player1.scroll, 0.0f);  // the scroll before this frame's step
    EXPECT_EQ(stage.scroll, 0.5f);

    input = StageInput{};
    input.player2.left = true;
    UpdateStage(input);
    EXPECT_EQ(stage.player1.vx, 0.0f);
    EXPECT_EQ(stage.player2.vx, -5.0f);
    EXPECT_EQ(stage.player2.scroll, 0.5f);
}

TEST_F(StageTest, OneJumpInputJumpsBothAndCountsEachJump) {
    // Both on the floor: two jumps. Player 2 in the air: only player 1's.
    struct Case {
        float player2Y;
        int32_t jumps;
    } cases[] = {{62.0f, 2}, {30.0f, 1}};
    for (const Case& k : cases) {
        ResetStageWorld();
        StartLevel(FloorMap(20));
        stage.player1.y = 62.0f;
        stage.player2.y = k.player2Y;
        if (k.jumps == 1) {
            stage.player2.jumpsLeft = 0;
        }
        StageInput input;
        input.jump = true;
        EXPECT_EQ(UpdateStage(input).jumps, k.jumps) << k.player2Y;
        EXPECT_EQ(stage.player1.vy, -4.3f);
        EXPECT_EQ(stage.player2.vy == -4.3f, k.jumps == 2);
    }
}

TEST_F(StageTest, ViewEdgesAreSafeAndBeyondThemCrushes) {
    struct Case {
        float y;
        float vy;  // before gravity
        bool crushed;
    } cases[] = {
        {100.0f, -0.2f, false},                          // exactly on the top edge
        {99.5f, -0.2f, true},   {580.0f, -0.2f, false},  // exactly 480 below it
        {580.5f, -0.2f, true},  {99.0f, 0.8f, false},    // tested after its move to 100
    };
    for (int player = 1; player <= 2; ++player) {
        for (const Case& k : cases) {
            ResetStageWorld();
            StartLevel(std::vector<std::string>(40, std::string(20, '.')));
            stage.scroll = 100.0f;
            Character& tested = player == 1 ? stage.player1 : stage.player2;
            Character& other = player == 1 ? stage.player2 : stage.player1;
            Hover(other, 300.0f);
            tested.y = k.y;
            tested.vy = k.vy;
            const StageEvents events = UpdateStage({});
            EXPECT_EQ(events.outcome, kOutcomeRunning);
            EXPECT_EQ(events.crushes, k.crushed ? 1 : 0);
            EXPECT_EQ(tested.crushed == 1, k.crushed) << player << " " << k.y;
            EXPECT_EQ(other.crushed, 0);
            EXPECT_EQ(stage.stageStopped == 1, k.crushed);
            if (k.crushed) {
                EXPECT_EQ(stage.firstCharacterCrushed, player == 1 ? 1 : 0);
            }
            // The crush frame itself still scrolls.
            EXPECT_EQ(stage.scroll, 100.5f);
        }
    }
}

TEST_F(StageTest, LastCrushOfTheFrameNamesTheGameOverPicture) {
    // Player 2 dies on a Deadly cell inside its update, player 1 at the
    // view's edge after both updates: player 1's crush is the last one.
    std::vector<std::string> rows(20, std::string(20, '.'));
    rows[1][18] = '2';
    StartLevel(rows);
    Hover(stage.player1, -1.0f);
    Hover(stage.player2, 30.0f);
    EXPECT_EQ(UpdateStage({}).crushes, 2);
    EXPECT_EQ(stage.player1.crushed, 1);
    EXPECT_EQ(stage.player2.crushed, 1);
    EXPECT_EQ(stage.firstCharacterCrushed, 1);

    // Both at the edges: player 2 is tested last.
    StartLevel(rows);
    Hover(stage.player1, -1.0f);
    Hover(stage.player2, 481.0f);
    UpdateStage({});
    EXPECT_EQ(stage.firstCharacterCrushed, 0);
}

TEST_F(StageTest, ScrollSinksHalfAPixelUpToTheLimit) {
    struct Case {
        size_t height;
        float limit;
    } cases[] = {
        {16, 32.0f}, {15, 0.0f}, {10, -160.0f},  // shorter than the view: negative from frame 1
    };
    for (const Case& k : cases) {
        ResetStageWorld();
        StartLevel(FloorMap(k.height));
        for (int frame = 1; frame <= 80; ++frame) {
            ASSERT_EQ(UpdateStage({}).outcome, kOutcomeRunning) << k.height;
            const float expected = 0.5f * static_cast<float>(frame);
            EXPECT_EQ(stage.scroll, expected < k.limit ? expected : k.limit)
                << k.height << " frame " << frame;
        }
        EXPECT_EQ(stage.player1.crushed, 0);
    }
}

TEST_F(StageTest, ScrollLimitOfForgedHeightsWrapsLikeInt32) {
    struct Case {
        uint32_t height;
        float limit;
    } cases[] = {
        {0, -480.0f},
        {15u + (1u << 26), -2147483648.0f},  // (2^26) x 32 wraps to -2^31
        {0xFFFFFFFFu, -512.0f},
    };
    for (const Case& k : cases) {
        ResetStageWorld();
        FmfSpec spec;
        spec.width = 20;
        spec.height = k.height;
        spec.cells = {0};
        WriteMapFile("easy.fmf", MakeFmf(spec));
        SetupStage(1);
        UpdateStage({});
        EXPECT_EQ(stage.scroll, k.limit) << k.height;
        UpdateStage({});
        DrawStage();  // and the drawing copes with it
        EXPECT_EQ(stage.scroll, k.limit) << k.height;
    }
}

TEST_F(StageTest, CrushStopsTheStageAndItEndsLost) {
    // Player 2 falls through a Goal cell onto the floor; player 1 walks
    // right into a Deadly cell. Reaching the goal does not save the stage.
    std::vector<std::string> rows = FloorMap(40);
    rows[1][18] = 'G';
    rows[1][4] = '2';
    StartLevel(rows);
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_EQ(UpdateStage({}).outcome, kOutcomeRunning);
    }
    EXPECT_EQ(stage.player2.atGoal, 1);
    EXPECT_EQ(stage.player1.jumpsLeft, 1);  // landed on the floor

    StageInput walkRight;
    walkRight.player1.right = true;
    StageEvents events;
    int frames = 0;
    while (stage.player1.crushed == 0 && frames < 100) {
        events = UpdateStage(walkRight);
        ASSERT_EQ(events.outcome, kOutcomeRunning);
        ++frames;
    }
    ASSERT_EQ(stage.player1.crushed, 1);
    EXPECT_EQ(events.crushes, 1);
    EXPECT_EQ(stage.stageStopped, 1);
    EXPECT_EQ(stage.firstCharacterCrushed, 1);

    // Stopped: keys are not read, nobody moves, the scroll stays.
    const Character frozen1 = stage.player1;
    const Character frozen2 = stage.player2;
    const float frozenScroll = stage.scroll;
    StageInput everything;
    everything.player2.right = true;
    everything.jump = true;
    for (int frame = 2; frame <= 77; ++frame) {
        events = UpdateStage(everything);
        ASSERT_EQ(events.outcome, kOutcomeRunning) << frame;
        EXPECT_EQ(events.jumps, 0);
        EXPECT_EQ(stage.scroll, frozenScroll);
        EXPECT_EQ(stage.player1.x, frozen1.x);
        EXPECT_EQ(stage.player2.x, frozen2.x);
        EXPECT_EQ(stage.player2.y, frozen2.y);
        EXPECT_EQ(stage.player2.vy, frozen2.vy);
    }
    EXPECT_EQ(stage.player1.pose, kPoseCrushed);
    // The 78th frame counting the crush turns it Dead: the stage is lost.
    EXPECT_EQ(UpdateStage({}).outcome, kOutcomeLost);
    EXPECT_EQ(stage.player1.pose, kPoseDead);
    EXPECT_EQ(UpdateStage({}).outcome, kOutcomeLost);
}

TEST_F(StageTest, SecondGoalWithACrushInTheSameFrameClears) {
    // Player 1 falls through a Goal cell onto a ledge. Player 2 falls along
    // the line between a Goal and a Deadly cell: in one frame its bottom
    // samples reach both.
    std::vector<std::string> rows(20, std::string(20, '.'));
    rows[1][1] = 'G';
    rows[2] = "1111................";
    rows[3][17] = 'G';
    rows[3][18] = '2';
    StartLevel(rows);
    stage.player2.x = 18 * 32.0f;
    int32_t outcome = kOutcomeRunning;
    int frames = 0;
    while (outcome == kOutcomeRunning && frames < 100) {
        outcome = UpdateStage({}).outcome;
        ++frames;
    }
    EXPECT_EQ(outcome, kOutcomeCleared);
    EXPECT_EQ(stage.player1.atGoal, 1);
    EXPECT_EQ(stage.player1.crushed, 0);
    EXPECT_EQ(stage.player2.crushed, 1);
    EXPECT_EQ(stage.stageStopped, 1);
}

TEST_F(StageTest, ResetGivesProgramStartValues) {
    StartLevel(FloorMap(20));
    UpdateStage({});
    stage.firstCharacterCrushed = 1;
    stage.difficulty = kDifficultyHardest;
    stage = StageState{};
    EXPECT_EQ(stage.scroll, 0.0f);
    EXPECT_EQ(stage.stageStopped, 0);
    EXPECT_EQ(stage.firstCharacterCrushed, 0);
    EXPECT_EQ(stage.difficulty, 0);
    EXPECT_EQ(stage.player1.playerNo, 0);
    EXPECT_EQ(stage.player2.x, 0.0f);
}

}  // namespace
