// The level select and results screens stand on the opening's last scene:
// the ceiling hanging at a fixed height, the ground and the resting slime.
#include "scenery/menu_backdrop.h"

#include <cmath>

#include "scenery/opening.h"
#include "scenery/scenery_blocks.h"
#include "scenery/screen_coord.h"
#include "assets/assets.h"

namespace {

constexpr int kSlimeX = 270;
constexpr int kSlimeY = 232;
constexpr int kRestingSlime = 2;
constexpr int kFirstDecorationX = 390;
constexpr int kSecondDecorationX = 452;

}  // namespace

// An opening left while the slime trembled leaves the angle off zero, and
// the blocks keep that shift until the next opening.
int32_t DecorationBlockX(int32_t baseX) {
    float shift = static_cast<float>(std::sin(static_cast<double>(opening.wobbleAngle))) * 3.0f;
    return TruncToPixel(shift + static_cast<float>(baseX));
}

void DrawMenuBackdrop(int32_t ceilingHeight) {
    BlitImage(0, 0, assets.backImage, 0);
    DrawBlockRow(kCeilingBlock, ceilingHeight);
    PaintBox(0, 0, kScreenWidth, ceilingHeight, assets.ceilingBrown, 1);
    DrawBlockRow(kGroundBlock, kGroundY);
    BlitImageCentred(kSlimeX, kSlimeY, 1.0, 0.0, assets.slimeFrames[kRestingSlime], 1, 0);
    BlitImage(DecorationBlockX(kFirstDecorationX), kGroundY,
              assets.characterSheet[kDecorationBlock], 1);
    BlitImage(DecorationBlockX(kSecondDecorationX), kGroundY,
              assets.characterSheet[kDecorationBlock], 1);
}
