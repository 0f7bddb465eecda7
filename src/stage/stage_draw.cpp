// Drawing a stage frame: the back, the window of cells, the characters and
// the flame over everything.
#include "platform/platform.h"
#include "assets/assets.h"
#include "stage/character.h"
#include "stage/stage.h"
#include "stage/tile_map.h"
#include "stage/truncate.h"

namespace {

// 20 columns fill the 640-pixel width; 16 rows so that a partly scrolled
// bottom row is still covered.
constexpr int32_t kViewColumns = 20;
constexpr int32_t kViewRows = 16;
constexpr int32_t kHighestTilePicture = 7;  // 7 is the logo

constexpr int32_t kSheetPictures = 56;
constexpr double kCharacterScale = 0.8;

void DrawCells() {
    int32_t s = 0;
    if (!TruncateToInt32(stage.scroll, s)) {
        return;  // a scroll with no integer value shows no cells
    }
    const int32_t topRow = s / kCellSize;
    // 32 x (r - topRow) - (s mod 32) is 32 x r - s without the overflow a
    // forged map height could provoke near the ends of the int32 range.
    const int32_t pixelShift = s % kCellSize;
    for (int32_t c = 0; c < kViewColumns; ++c) {
        for (int32_t k = 0; k < kViewRows; ++k) {
            const int32_t value = CellAtIndex(c, topRow + k);
            if (value >= 1 && value <= kHighestTilePicture) {
                BlitImage(kCellSize * c, kCellSize * k - pixelShift, assets.tileImages[value], 1);
            }
        }
    }
}

// The picture the animation step chose for this frame.
void DrawCharacter(const Character& c) {
    // The character is drawn relative to its own copy of the scroll, taken
    // before this frame's scroll step, and whole pixels of it only.
    int32_t screenX = 0;
    int32_t scrollPixels = 0;
    int32_t screenY = 0;
    const bool placed = TruncateToInt32(c.x, screenX) && TruncateToInt32(c.scroll, scrollPixels) &&
                        TruncateToInt32(c.y - static_cast<float>(scrollPixels), screenY);
    if (placed && c.picture >= 0 && c.picture < kSheetPictures) {
        BlitImageCentred(screenX, screenY, kCharacterScale, 0.0, assets.characterSheet[c.picture],
                         1, 0);
    }
}

}  // namespace

void DrawStage() {
    BlitImage(0, 0, assets.backImage, 0);
    DrawCells();
    DrawCharacter(stage.player1);
    DrawCharacter(stage.player2);
    BlitImage(0, 0, assets.flameImage, 1);
}
