// The opening's timeline: positions, pictures, end and the wobble it leaves.
#include <gtest/gtest.h>

#include "scenery/opening.h"
#include "scenery_fixture.h"
#include "assets/assets.h"

namespace {

// `nextFrame` carries over between RunTo calls, so successive calls continue the run. A test that
// resets the opening must set it back to 1 itself.
class OpeningTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        LoadAssetsNow();
        ResetOpening();
    }
    // Runs frames from the next one up to and including `last`.
    int32_t RunTo(int32_t last) {
        // Returns 0 if `last` is below `nextFrame`, since no frame is run then.
        int32_t result = 0;
        for (; nextFrame <= last; ++nextFrame)
            result = StepOpening(nextFrame);
        return result;
    }
    void ExpectTheTimeline();
    int32_t nextFrame = 1;
};

// A sentinel compared with ==/!=, so a real position of -1 cannot be expressed in the table.
constexpr float kHidden = -1.0f;  // the actor must be hidden
constexpr float kExact = 0.0f;

struct Checkpoint {
    int32_t frame;
    float ceilingY;
    float slimeX, slimeY;      // kHidden: slime hidden
    float slimeTolerance;      // 0: exact
    float player1X, player2X;  // kHidden: hidden
};

// Values after a run from ResetOpening with wobbleAngle 0.
const Checkpoint kCheckpoints[] = {
    {1, -132.5f, 83.0f, 232.0f, kExact, kHidden, kHidden},
    {219, -23.5f, 301.0f, 232.0f, kExact, kHidden, kHidden},
    {221, -21.5f, 303.99973f, 232.0f, kExact, kHidden, kHidden},
    {254, 11.5f, 303.1577f, 232.0f, 1e-3f, kHidden, kHidden},
    {255, 11.5f, 303.6577f, 229.0f, 1e-3f, kHidden, kHidden},
    {269, 11.5f, 310.6577f, 208.0f, 1e-3f, kHidden, kHidden},
    {270, 11.5f, 311.1577f, 208.0f, 1e-3f, kHidden, kHidden},
    {288, 11.5f, 320.1577f, 242.2f, 1e-3f, kHidden, kHidden},
    {289, 12.0f, kHidden, kHidden, kExact, 287.0f, 287.5f},
    {416, 75.5f, kHidden, kHidden, kExact, 414.0f, 478.0f},
    {475, 105.0f, kHidden, kHidden, kExact, kHidden, kHidden},
    {476, 105.0f, kHidden, kHidden, kExact, kHidden, kHidden},
};

// Runs the timeline from the next frame through every checkpoint.
void OpeningTest::ExpectTheTimeline() {
    // Frames accumulate across checkpoints. The ceiling is compared exactly. The slime's x may use
    // its tolerance, while its y is held to 1e-4.
    for (const Checkpoint& c : kCheckpoints) {
        RunTo(c.frame);
        SCOPED_TRACE(testing::Message() << "after frame " << c.frame);
        EXPECT_EQ(opening.ceilingY, c.ceilingY);
        if (c.slimeX == kHidden) {
            EXPECT_EQ(opening.slime.visible, 0);
        } else {
            EXPECT_NE(opening.slime.visible, 0);
            if (c.slimeTolerance == kExact) {
                EXPECT_EQ(opening.slime.x, c.slimeX);
                EXPECT_EQ(opening.slime.y, c.slimeY);
            } else {
                EXPECT_NEAR(opening.slime.x, c.slimeX, c.slimeTolerance);
                EXPECT_NEAR(opening.slime.y, c.slimeY, 1e-4f);
            }
        }
        EXPECT_EQ(opening.player1.visible != 0, c.player1X != kHidden);
        EXPECT_EQ(opening.player2.visible != 0, c.player2X != kHidden);
        // Player 2's x is checked only while player 1 is visible; the visibility checks above
        // require both to show together.
        if (c.player1X != kHidden) {
            EXPECT_EQ(opening.player1.x, c.player1X);
            EXPECT_EQ(opening.player2.x, c.player2X);
            EXPECT_EQ(opening.player1.y, 248.0f);
        }
        // The text must appear exactly from frame 289 onwards.
        EXPECT_EQ(opening.textShown != 0, c.frame >= 289);
    }
}

TEST_F(OpeningTest, StateFollowsTheTimeline) { ExpectTheTimeline(); }

TEST_F(OpeningTest, TrembleStaysWithinFourPixels) {
    RunTo(219);
    // During the tremble the x truncated for drawing must stay within 300 to 304.
    for (int32_t f = 220; f <= 254; ++f) {
        RunTo(f);
        int drawnX = static_cast<int>(opening.slime.x);
        EXPECT_GE(drawnX, 300) << "frame " << f;
        EXPECT_LE(drawnX, 304) << "frame " << f;
    }
}

TEST_F(OpeningTest, PicturesOfEachPhase) {
    struct Expected {
        int32_t frame;
        int32_t slime;    // slimeFrames entry, or -1
        int32_t player1;  // characterSheet cell, or -1
        int32_t player2;
    };
    // A value of -1 expects kNoHandle. The player cells step every 6 frames from 294 (294, 300 and
    // 306), and frame 312 is back at 16. Player 2 is always four cells after player 1.
    const Expected kPictures[] = {
        {1, 0, -1, -1},    {219, 0, -1, -1},  {220, 1, -1, -1},  {254, 1, -1, -1},
        {255, 2, -1, -1},  {288, 2, -1, -1},  {289, -1, 16, 20}, {293, -1, 16, 20},
        {294, -1, 17, 21}, {300, -1, 18, 22}, {306, -1, 19, 23}, {312, -1, 16, 20},
        {416, -1, 17, 21}, {417, -1, 40, 44}, {425, -1, 40, 44}, {426, -1, 41, 45},
        {434, -1, 42, 46}, {441, -1, 42, 46}, {442, -1, -1, -1}, {475, -1, -1, -1},
        {476, -1, -1, -1},
    };
    for (const Expected& e : kPictures) {
        RunTo(e.frame);
        SCOPED_TRACE(testing::Message() << "frame " << e.frame);
        EXPECT_EQ(opening.lastPictures.slime,
                  e.slime < 0 ? kNoHandle : assets.slimeFrames[e.slime]);
        EXPECT_EQ(opening.lastPictures.player1,
                  e.player1 < 0 ? kNoHandle : assets.characterSheet[e.player1]);
        EXPECT_EQ(opening.lastPictures.player2,
                  e.player2 < 0 ? kNoHandle : assets.characterSheet[e.player2]);
    }
}

TEST_F(OpeningTest, ReportsItsEndAtFrame476) {
    // Calls StepOpening directly, starting from 1, so this test does not use `nextFrame`.
    for (int32_t f = 1; f <= 475; ++f) {
        if (StepOpening(f) != 0)
            ADD_FAILURE() << "frame " << f << " ended it";
    }
    // A copy is taken after frame 475, so the comparisons below show that frame 476 and any later
    // frame leave the ceiling, the players and the text as they were.
    OpeningScene before = opening;
    EXPECT_EQ(StepOpening(476), 1);
    EXPECT_EQ(StepOpening(10000), 1);
    EXPECT_EQ(opening.ceilingY, before.ceilingY);
    EXPECT_EQ(opening.player1.x, before.player1.x);
    EXPECT_EQ(opening.player2.x, before.player2.x);
    EXPECT_EQ(opening.textShown, before.textShown);
}

TEST_F(OpeningTest, LastFrameDrawsSceneryAndMessageOnly) {
    // After the final frame the ceiling sits at 105 and the message box is drawn, with a white
    // border, a grey inside and white text in rows 340 to 359.
    RunTo(476);
    EXPECT_EQ(Pixel(10, 50), assets.ceilingBrown);      // body above 105
    EXPECT_EQ(Pixel(10, 120), FixtureSheetColour(52));  // blocks from 105
    EXPECT_EQ(Pixel(10, 200), kFixtureBackColour);
    EXPECT_EQ(Pixel(10, 280), FixtureSheetColour(54));   // ground row
    EXPECT_EQ(Pixel(400, 280), FixtureSheetColour(55));  // decoration
    EXPECT_EQ(Pixel(82, 322), assets.white);             // box border
    EXPECT_EQ(Pixel(90, 390), assets.grey);
    bool messageDrawn = false;
    for (int y = 340; y < 360; ++y) {
        for (int x = 100; x < 300; ++x)
            messageDrawn |= Pixel(x, y) == assets.white;
    }
    EXPECT_TRUE(messageDrawn);
    EXPECT_EQ(Pixel(478, 248), kFixtureBackColour);  // no player
}

TEST_F(OpeningTest, CeilingComesIntoViewTruncatedTowardZero) {
    struct Top {
        int32_t frame;
        Colour topRow;  // what (300, 0) shows after the frame
    };
    // -48.0 lies just off screen; -47.5 is drawn at -47, its last row at 0.
    // 0.5 draws an empty body; 1.5 a body of one row.
    const Top kTops[] = {{170, kFixtureBackColour},
                         {171, FixtureSheetColour(52)},
                         {243, FixtureSheetColour(52)},
                         {244, assets.ceilingBrown}};
    // Each RunTo continues from the previous frame, so the frames must rise.
    for (const Top& t : kTops) {
        RunTo(t.frame);
        EXPECT_EQ(Pixel(300, 0), t.topRow) << "frame " << t.frame;
    }
    // After frame 244 the brown body covers row 0 only; row 1 is already the block row.
    EXPECT_EQ(Pixel(300, 1), FixtureSheetColour(52));
}

TEST_F(OpeningTest, GroundCoversTheWalkingPlayers) {
    RunTo(289);
    // Both players at (287, 248), 0.8 of 48 pixels: from about y 229 to
    // 267; player 2 is drawn last, the ground over both.
    EXPECT_EQ(Pixel(287, 250), FixtureSheetColour(20));
    // Row 265 lies inside both players' height, so ground colour here shows that the ground is
    // drawn over them.
    EXPECT_EQ(Pixel(287, 265), FixtureSheetColour(54));
    EXPECT_EQ(Pixel(287, 200), kFixtureBackColour);
}

TEST_F(OpeningTest, SkipDuringTheTrembleLeavesTheAngle) {
    RunTo(221);
    // Frames 220 and 221 each add 33 to the angle: 0 becomes 33, then 66.
    EXPECT_EQ(opening.wobbleAngle, 66.0f);
    // The next opening keeps it and starts its trembling from there.
    ResetOpening();
    EXPECT_EQ(opening.wobbleAngle, 66.0f);
    // The reset places the slime at 82, one less than the value at checkpoint frame 1.
    EXPECT_EQ(opening.slime.x, 82.0f);
    nextFrame = 1;
    RunTo(220);
    EXPECT_NEAR(opening.slime.x, 301.0f - 0.0796f, 1e-3f);  // sin(66) x 3
    // One tremble frame takes the angle from 66 to 99.
    EXPECT_EQ(opening.wobbleAngle, 99.0f);
}

TEST_F(OpeningTest, FullRunLeavesTheAngleAtZero) {
    RunTo(476);
    EXPECT_EQ(opening.wobbleAngle, 0.0f);
}

TEST_F(OpeningTest, AResetAfterwardsStartsTheSameTimelineOver) {
    RunTo(300);  // past the tremble, with the players walking and the text shown
    ResetOpening();
    nextFrame = 1;
    // The checkpoints assume wobbleAngle 0, so this passes only if the state left at frame 300
    // leads to the same run.
    ExpectTheTimeline();
}

}  // namespace
