// The eight corner probes of a move against Solid cells, each in the one
// place where it alone meets the cell: landing and bumping the head on a
// cell under or over one corner only, and walking into a wall cell beside
// the top or the bottom corner only.
#include <gtest/gtest.h>

#include "stage/collision.h"
#include "stage/tile_map.h"
#include "stage_support.h"

namespace {

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStageWorld(); }
    void TearDown() override { ResetTileMap(); }
};

// The hit box is 2 x 2, so a corner is one pixel from the centre each way.
TEST_F(CollisionTest, EachCornerProbeStopsTheMoveAtItsCell) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        float x, y, vx, vy;
        float wantX, wantY, wantVy;
        int32_t wantJumps;
    } cases[] = {
        // The vertical pass: a landing stops a pixel above the row and
        // clears vy; a bump stops a pixel below it and turns vy round.
        {"lands with the bottom-left corner",
         {"....", "....", "1..."},  //
         32.5f,
         61.0f,
         0.0f,
         2.0f,
         32.5f,
         62.0f,
         0.0f,
         1},
        {"lands with the bottom-right corner",
         {"....", "....", ".1.."},  //
         31.5f,
         61.0f,
         0.0f,
         2.0f,
         31.5f,
         62.0f,
         0.0f,
         1},
        {"a step ending short of the row is not cut",
         {"....", "....", "1..."},  //
         32.5f,
         61.0f,
         0.0f,
         1.5f,
         32.5f,
         62.5f,
         1.5f,
         1},
        {"bumps with the top-left corner",
         {"1...", "....", "...."},  //
         32.5f,
         34.5f,
         0.0f,
         -2.0f,
         32.5f,
         34.0f,
         2.0f,
         0},
        {"bumps with the top-right corner",
         {".1..", "....", "...."},  //
         31.5f,
         34.5f,
         0.0f,
         -2.0f,
         31.5f,
         34.0f,
         2.0f,
         0},
        // The horizontal pass: a wall stops the step a pixel short of the
        // column, whichever corner meets it.
        {"walks left into a wall at the top-left corner",
         {"1...", "....", "...."},  //
         35.0f,
         31.5f,
         -3.0f,
         0.0f,
         34.0f,
         31.5f,
         0.0f,
         0},
        {"walks right into a wall at the top-right corner",
         {".1..", "....", "...."},  //
         29.0f,
         31.5f,
         3.0f,
         0.0f,
         30.0f,
         31.5f,
         0.0f,
         0},
        {"walks left into a wall at the bottom-left corner",
         {"....", "1...", "...."},  //
         35.0f,
         31.5f,
         -3.0f,
         0.0f,
         34.0f,
         31.5f,
         0.0f,
         0},
        {"walks right into a wall at the bottom-right corner",
         {"....", ".1..", "...."},  //
         29.0f,
         31.5f,
         3.0f,
         0.0f,
         30.0f,
         31.5f,
         0.0f,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LoadRows(k.rows);
        Character c = MakeCharacter(1, k.x, k.y);
        c.vy = k.vy;
        ASSERT_NO_THROW(MoveCharacter(c, k.vx, k.vy));
        EXPECT_EQ(c.x, k.wantX);
        EXPECT_EQ(c.y, k.wantY);
        EXPECT_EQ(c.vy, k.wantVy);
        EXPECT_EQ(c.jumpsLeft, k.wantJumps);
    }
}

}  // namespace
