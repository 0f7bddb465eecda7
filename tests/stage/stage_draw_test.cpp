// What DrawStage puts on the screen, seen in the headless back buffer with
// pictures of one flat colour each, and the animation step that chooses the
// characters' pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/headless.h"
#include "platform/platform.h"
#include "assets/assets.h"
#include "stage/stage.h"
#include "stage/tile_map.h"
#include "stage_support.h"
#include "support/pictures.h"

namespace {

constexpr uint32_t kGreen = 0x00FF00;  // the transparent colour
constexpr uint32_t kBack = 0x102030;
constexpr uint32_t kBackStripe = kGreen;  // drawn: the back is not keyed
constexpr uint32_t kFlameMark = 0xF0E0D0;

uint32_t TileColour(int value) { return 0x000000C8u | uint32_t(value * 30) << 16; }
uint32_t SheetColour(int picture) { return 0xFF0000u | uint32_t(picture * 4) << 8; }

class StageDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStageWorld();
        std::filesystem::create_directories("pictures");
        SetColourKey(0, 255, 0);
        // The back: flat, with a green stripe in rows 0 and 1.
        WriteBmpOf("pictures/back.bmp", 640, 480,
                   [](int, int y) { return y < 2 ? kBackStripe : kBack; });
        // The flame: transparent but for a mark in the bottom-right corner.
        WriteBmpOf("pictures/flame.bmp", 640, 480,
                   [](int x, int y) { return x >= 600 && y >= 470 ? kFlameMark : kGreen; });
        WriteBmpOf("pictures/jem.bmp", 8 * 48, 7 * 48,
                   [](int x, int y) { return SheetColour(y / 48 * 8 + x / 48); });
        assets.backImage = LoadImageFile("pictures/back.bmp", 0);
        assets.flameImage = LoadImageFile("pictures/flame.bmp", 0);
        for (int value = 1; value <= 7; ++value) {
            const std::string path = "pictures/tile" + std::to_string(value) + ".bmp";
            WriteBmpOf(path, 32, 32, [value](int, int) { return TileColour(value); });
            assets.tileImages[value] = LoadImageFile(path.c_str(), 0);
            ASSERT_NE(assets.tileImages[value], kNoHandle);
        }
        ASSERT_EQ(LoadImageCells("pictures/jem.bmp", 56, 8, 7, 48, 48, assets.characterSheet, 0),
                  0);
        // Characters out of sight unless a test places them.
        stage.player1 = MakeCharacter(1, -1000.0f, 0.0f);
        stage.player2 = MakeCharacter(2, -1000.0f, 0.0f);
    }
    void TearDown() override { ResetTileMap(); }

    static uint32_t Pixel(int x, int y) {
        return HeadlessBackBuffer()[y * kScreenWidth + x] & 0xFFFFFFu;
    }
};

// Rows numbered by their value: row r holds (r mod 7) + 1, but column 5
// holds 0 and column 6 holds 9 (no picture), and the map is 19 wide.
void LoadWindowMap() {
    FmfSpec spec;
    spec.width = 19;
    spec.height = 20;
    for (uint32_t r = 0; r < spec.height; ++r) {
        for (uint32_t c = 0; c < spec.width; ++c) {
            spec.cells.push_back(c == 5 ? 0 : c == 6 ? 9 : r % 7 + 1);
        }
    }
    WriteMapFile("window.fmf", MakeFmf(spec));
    ASSERT_EQ(LoadMapFile("data/fmf/window.fmf"), 1);
}

TEST_F(StageDrawTest, CellWindowAtScrollZero) {
    LoadWindowMap();
    stage.scroll = 0.0f;
    DrawStage();
    for (int r = 0; r < 15; ++r) {
        for (int y : {32 * r + 2, 32 * r + 20}) {
            EXPECT_EQ(Pixel(16, y), TileColour(r % 7 + 1)) << r;
            EXPECT_EQ(Pixel(32 * 18 + 16, y), TileColour(r % 7 + 1)) << r;
            EXPECT_EQ(Pixel(32 * 5 + 16, y), kBack) << r;   // value 0
            EXPECT_EQ(Pixel(32 * 6 + 16, y), kBack) << r;   // value 9
            EXPECT_EQ(Pixel(32 * 19 + 16, y), kBack) << r;  // beyond width
        }
    }
}

TEST_F(StageDrawTest, CellWindowAtScrollFortyAndAHalf) {
    LoadWindowMap();
    stage.scroll = 40.5f;  // s = 40, top row 1 drawn at y -8
    DrawStage();
    struct Case {
        int y;
        int row;
    } cases[] = {{0, 1}, {23, 1}, {24, 2}, {55, 2}, {56, 3}, {471, 15}, {472, 16}, {478, 16}};
    for (const Case& k : cases) {
        EXPECT_EQ(Pixel(100, k.y), TileColour(k.row % 7 + 1)) << k.y;
    }
}

TEST_F(StageDrawTest, BackIsUnkeyedAndFlameIsOnTop) {
    LoadWindowMap();
    DrawStage();
    EXPECT_EQ(Pixel(32 * 5 + 16, 0), kBackStripe);
    EXPECT_EQ(Pixel(32 * 5 + 16, 2), kBack);
    // The flame's mark covers the cell picture of column 18, row 14.
    EXPECT_EQ(Pixel(590, 475), TileColour(14 % 7 + 1));
    EXPECT_EQ(Pixel(605, 475), kFlameMark);
    EXPECT_EQ(Pixel(590, 465), TileColour(14 % 7 + 1));
}

TEST_F(StageDrawTest, CharacterPictureAndPlace) {
    // Player 2 in the air, 40 frames into its animation: row 3, picture 2,
    // of player 2's half: 3 x 8 + 2 + 4 = 30. It is drawn relative to its
    // own scroll copy, whole pixels only, not the stage's scroll.
    stage.player2.pose = kPoseAirborne;
    stage.player2.animFrames = 40;
    stage.player2.x = 300.7f;
    stage.player2.y = 250.9f;
    stage.player2.scroll = 100.6f;  // S = 100: centre at (300, 150)
    stage.scroll = 0.0f;
    // Player 1 on the same spot is covered by player 2.
    stage.player1 = stage.player2;
    stage.player1.playerNo = 1;
    stage.player1.pose = kPoseWalkRight;
    stage.player1.animFrames = 0;
    AnimateCharacters();
    DrawStage();
    EXPECT_EQ(Pixel(300, 150), SheetColour(30));
    EXPECT_EQ(Pixel(300, 150 - 17), SheetColour(30));  // 38.4 pixels tall
    EXPECT_EQ(Pixel(300, 150 + 17), SheetColour(30));
    EXPECT_EQ(Pixel(300, 150 - 22), kBack);
    EXPECT_EQ(Pixel(300 + 22, 150), kBack);
    EXPECT_EQ(stage.player2.animFrames, 41);
    EXPECT_EQ(stage.player1.animFrames, 1);

    // Alone, player 1 walking right at animFrames 16 shows 2 x 8 + 1 = 17.
    stage.player2.x = -1000.0f;
    stage.player1.animFrames = 16;
    AnimateCharacters();
    DrawStage();
    EXPECT_EQ(Pixel(300, 150), SheetColour(17));
}

TEST_F(StageDrawTest, CrushedAnimationThenDead) {
    stage.player1.x = 200.0f;
    stage.player1.y = 200.0f;
    StageEvents events;
    CrushCharacter(stage.player1, events);
    for (int frame = 1; frame <= 78; ++frame) {
        AnimateCharacters();
        DrawStage();
        const int shown = frame <= 48 ? (frame - 1) / 16 : 3;
        ASSERT_EQ(Pixel(200, 200), SheetColour(4 * 8 + shown)) << frame;
        EXPECT_EQ(stage.player1.animFrames, frame < 48 ? frame : 48) << frame;
        EXPECT_EQ(stage.player1.deathFrames, frame <= 48 ? 0 : frame - 48) << frame;
        EXPECT_EQ(stage.player1.pose, frame < 78 ? kPoseCrushed : kPoseDead) << frame;
    }
    // Dead has its own row, and counts on.
    AnimateCharacters();
    DrawStage();
    EXPECT_EQ(Pixel(200, 200), SheetColour(5 * 8 + 3));
    EXPECT_EQ(stage.player1.animFrames, 49);
}

TEST_F(StageDrawTest, NonsensePositionsDrawNothingButStillCount) {
    LoadWindowMap();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    stage.scroll = nan;
    stage.player1.x = nan;
    stage.player2.x = 5.0e9f;
    stage.player2.scroll = -std::numeric_limits<float>::infinity();
    AnimateCharacters();
    DrawStage();
    EXPECT_EQ(Pixel(16, 100), kBack);
    EXPECT_EQ(stage.player1.animFrames, 1);
    EXPECT_EQ(stage.player2.animFrames, 1);
}

TEST_F(StageDrawTest, DrawingChangesNothing) {
    LoadWindowMap();
    stage.player1.x = 200.0f;
    stage.player1.y = 200.0f;
    StageEvents events;
    CrushCharacter(stage.player1, events);
    stage.player1.animFrames = 48;  // on the held last picture
    stage.player1.deathFrames = 29;
    AnimateCharacters();
    ASSERT_EQ(stage.player1.pose, kPoseDead);
    const Character before = stage.player1;
    const float scroll = stage.scroll;
    for (int frame = 0; frame < 3; ++frame) {
        DrawStage();
        // Still the Crushed picture that the animation step chose.
        EXPECT_EQ(Pixel(200, 200), SheetColour(4 * 8 + 3));
    }
    EXPECT_EQ(stage.player1.animFrames, before.animFrames);
    EXPECT_EQ(stage.player1.deathFrames, before.deathFrames);
    EXPECT_EQ(stage.player1.pose, before.pose);
    EXPECT_EQ(stage.player1.picture, before.picture);
    EXPECT_EQ(stage.scroll, scroll);
}

}  // namespace
