// The scripted opening: a slime crawls, trembles and jumps under a sinking
// ceiling, then the two players walk in below the message box.
#include "scenery/opening.h"

#include <cmath>

#include "scenery/scenery_blocks.h"
#include "scenery/screen_coord.h"
#include "assets/assets.h"

OpeningScene opening;

namespace {

// Timeline: the first frame of each phase.
constexpr int32_t kTrembleStart = 220;
// Read against f: tremble 220 to 254, jump 255 to 288, walk 289 to 416, three standing pictures
// 417 to 441, empty scene 442 to 475; from 476 StepOpening reports the end.
constexpr int32_t kJumpStart = 255;
constexpr int32_t kWalkStart = 289;
constexpr int32_t kStandFirstStart = 417;
constexpr int32_t kStandSecondStart = 426;
constexpr int32_t kStandThirdStart = 434;
constexpr int32_t kVanishStart = 442;
constexpr int32_t kOpeningEnd = 476;

constexpr float kWobbleStep = 33.0f;  // radians: almost a quarter turn
constexpr float kTrembleAmplitude = 3.0f;
// The jump speed is f's distance from kJumpStart times 0.2, minus 3: -3 (up) at 255, zero at 270,
// 3.6 at 288, so the slime ends about 10.2 pixels lower.
constexpr double kJumpGravity = 0.2;
constexpr double kJumpStartSpeed = 3.0;

// characterSheet cells.
constexpr int kPlayer1WalkRight = 16;
constexpr int kPlayer2WalkRight = 20;
constexpr int kPlayer1Dead = 40;
constexpr int kPlayer2Dead = 44;

constexpr double kPlayerScale = 0.8;

constexpr const char* kMessage = "上から天井が落ちてきた!!!";

// The steps of half and one and a half pixels go through double precision.
float AddInDouble(float value, double step) {
    return static_cast<float>(static_cast<double>(value) + step);
}

// Half a pixel a frame; stepping each f once from 0, the ceiling goes from -133 to -23 after frame
// 219, 12 after the tremble, and 105.5 when the opening ends.
void SinkCeilingSlowly() { opening.ceilingY = AddInDouble(opening.ceilingY, 0.5); }

void HideSlimeShowText() {
    // Run every frame from the walk on; zeroing the angle here and in the jump leaves the menu
    // backdrop's blocks unshifted after a full opening.
    opening.wobbleAngle = 0.0f;
    opening.slime.visible = 0;
    opening.textShown = 1;
}

void SetPlayersVisible(uint8_t visible) {
    opening.player1.visible = visible;
    opening.player2.visible = visible;
}

// Drawn centred on the truncated position; a hidden actor or a kNoHandle picture draws nothing.
void DrawActor(const OpeningActor& actor, int32_t image, double scale) {
    if (!actor.visible || image == kNoHandle)
        return;
    BlitImageCentred(TruncToPixel(actor.x), TruncToPixel(actor.y), scale, 0.0, image, 1, 0);
}

}  // namespace

void ResetOpening() {
    opening.ceilingY = -133.0f;
    opening.slime = {82.0f, 232.0f, 1};
    opening.player1 = {286.0f, 248.0f, 0};
    opening.player2 = {286.0f, 248.0f, 0};
    opening.textShown = 0;
}

int32_t StepOpening(int32_t f) {
    int32_t slimeImage = kNoHandle;
    int32_t player1Image = kNoHandle;
    int32_t player2Image = kNoHandle;

    // Past the end the scene is still drawn, but with no pictures, so no actor appears and nothing
    // moves.
    if (f >= kOpeningEnd) {
        DrawOpening(slimeImage, player1Image, player2Image);
        return 1;
    }

    if (f < kTrembleStart) {
        opening.slime.x += 1.0f;
        slimeImage = assets.slimeFrames[0];
        SinkCeilingSlowly();
    } else if (f < kJumpStart) {
        // Each 33-radian step is near a quarter turn, so from 0 the shake runs close to 0, 1, 0,
        // -1 and the slime jitters within about 3 pixels.
        float shake = static_cast<float>(std::sin(static_cast<double>(opening.wobbleAngle)));
        opening.slime.x += shake * kTrembleAmplitude;
        opening.wobbleAngle += kWobbleStep;
        slimeImage = assets.slimeFrames[1];
        opening.ceilingY += 1.0f;
    } else if (f < kWalkStart) {
        opening.wobbleAngle = 0.0f;
        opening.slimeVy = static_cast<float>(static_cast<double>(f - kJumpStart) * kJumpGravity -
                                             kJumpStartSpeed);
        opening.slime.x = AddInDouble(opening.slime.x, 0.5);
        opening.slime.y += opening.slimeVy;
        slimeImage = assets.slimeFrames[2];
    } else if (f < kStandFirstStart) {
        HideSlimeShowText();
        SetPlayersVisible(1);
        opening.player1.x += 1.0f;
        // Over the 128 walk frames player 1 goes from 286 to 414, player 2 to 478.
        opening.player2.x = AddInDouble(opening.player2.x, 1.5);
        // Each walking picture lasts 6 frames: at f = 300, 300 % 24 = 12 and 12 / 6 = 2, so player
        // 1 shows cell 18.
        int32_t step = (f % 24) / 6;
        player1Image = assets.characterSheet[kPlayer1WalkRight + step];
        player2Image = assets.characterSheet[kPlayer2WalkRight + step];
        SinkCeilingSlowly();
    } else if (f < kVanishStart) {
        HideSlimeShowText();
        SetPlayersVisible(1);
        // Picture 0 for frames 417 to 425, 1 for 426 to 433, 2 for 434 to 441.
        int32_t picture = f < kStandSecondStart ? 0 : f < kStandThirdStart ? 1 : 2;
        player1Image = assets.characterSheet[kPlayer1Dead + picture];
        player2Image = assets.characterSheet[kPlayer2Dead + picture];
        SinkCeilingSlowly();
    } else {
        HideSlimeShowText();
        SetPlayersVisible(0);
        SinkCeilingSlowly();
    }

    DrawOpening(slimeImage, player1Image, player2Image);
    return 0;
}

void DrawOpening(int32_t slimeImage, int32_t player1Image, int32_t player2Image) {
    opening.lastPictures = {slimeImage, player1Image, player2Image};

    BlitImage(0, 0, assets.backImage, 0);
    DrawActor(opening.slime, slimeImage, 1.0);
    DrawActor(opening.player1, player1Image, kPlayerScale);
    DrawActor(opening.player2, player2Image, kPlayerScale);

    // Ground and ceiling come after the actors and cover them where they meet.
    DrawBlockRow(kGroundBlock, kGroundY);
    BlitImage(390, kGroundY, assets.characterSheet[kDecorationBlock], 1);
    BlitImage(452, kGroundY, assets.characterSheet[kDecorationBlock], 1);
    // Truncation toward zero: -22.5 draws at -22; the box above that line fills what the block row
    // leaves.
    int32_t ceilingY = TruncToPixel(opening.ceilingY);
    DrawBlockRow(kCeilingBlock, ceilingY);
    PaintBox(0, 0, kScreenWidth, ceilingY, assets.ceilingBrown, 1);

    // The grey box sits 5 pixels inside the white one, leaving a white frame, and is drawn before
    // the text appears too.
    PaintBox(80, 320, 540, 400, assets.white, 1);
    PaintBox(85, 325, 535, 395, assets.grey, 1);
    if (opening.textShown) {
        PrintText(100, 340, kMessage, assets.white, 0);
    }
}
