// The menu backdrop: ceiling height, ground, slime and the shifted blocks.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "scenery/menu_backdrop.h"
#include "scenery/opening.h"
#include "scenery_fixture.h"
#include "assets/assets.h"

namespace {

struct DecorationCase {
    float wobbleAngle;
    int32_t firstX;
    int32_t secondX;
};

// 66 radians gives an offset of about -0.08: truncation takes it to 389.
const DecorationCase kDecorationCases[] = {
    {0.0f, 390, 452}, {33.0f, 392, 454}, {66.0f, 389, 451}, {99.0f, 387, 449}};

using MenuBackdropTest = SceneryTest;

TEST_F(MenuBackdropTest, DecorationBlocksFollowTheAngle) {
    LoadAssetsNow();
    for (const DecorationCase& c : kDecorationCases) {
        SCOPED_TRACE(testing::Message() << "wobbleAngle " << c.wobbleAngle);
        opening.wobbleAngle = c.wobbleAngle;
        EXPECT_EQ(DecorationBlockX(390), c.firstX);
        EXPECT_EQ(DecorationBlockX(452), c.secondX);

        ClearBackBuffer();
        DrawMenuBackdrop(105);
        Colour block = FixtureSheetColour(55);
        // Each block's left column, and the pixel just before it (the ground
        // row's blocks under it, or the first block for the second one).
        EXPECT_EQ(Pixel(c.firstX + 10, 290), block);
        EXPECT_EQ(Pixel(c.firstX, 290), block);
        EXPECT_NE(Pixel(c.firstX - 1, 290), block);
        EXPECT_EQ(Pixel(c.secondX + 47, 290), block);
        EXPECT_NE(Pixel(c.secondX + 48, 290), block);
    }
}

TEST_F(MenuBackdropTest, CeilingHangsAtTheGivenHeight) {
    LoadAssetsNow();
    for (int32_t h : {105, 35}) {
        SCOPED_TRACE(testing::Message() << "h " << h);
        ClearBackBuffer();
        DrawMenuBackdrop(h);
        for (int x : {10, 300, 639}) {
            EXPECT_EQ(Pixel(x, 0), assets.ceilingBrown);
            EXPECT_EQ(Pixel(x, h - 1), assets.ceilingBrown);
            EXPECT_EQ(Pixel(x, h + 47), FixtureSheetColour(52));
            EXPECT_EQ(Pixel(x, h + 48), kFixtureBackColour);
            EXPECT_EQ(Pixel(x, 270), FixtureSheetColour(54));
        }
    }
}

TEST_F(MenuBackdropTest, RestingSlimeSitsOnTheGround) {
    LoadAssetsNow();
    DrawMenuBackdrop(105);
    // slimeFrames entry 2, 64 x 64, centred at (270, 232).
    EXPECT_EQ(Pixel(270, 232), FixtureSlimeColour(2));
    EXPECT_EQ(Pixel(300, 263), FixtureSlimeColour(2));
    EXPECT_EQ(Pixel(239, 201), kFixtureBackColour);  // keyed corner
    EXPECT_EQ(Pixel(270, 199), kFixtureBackColour);
}

TEST_F(MenuBackdropTest, DrawingChangesNothing) {
    LoadAssetsNow();
    opening.wobbleAngle = 33.0f;
    DrawMenuBackdrop(35);
    std::vector<uint32_t> first(HeadlessBackBuffer(),
                                HeadlessBackBuffer() + kScreenWidth * kScreenHeight);
    DrawMenuBackdrop(35);
    EXPECT_EQ(opening.wobbleAngle, 33.0f);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), HeadlessBackBuffer()));
}

}  // namespace
