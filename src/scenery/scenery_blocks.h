// The pieces that the opening and the menu backdrop are both built from:
// the scenery cells of the character sheet and their rows across the screen.
#pragma once

#include "platform/platform.h"
#include "assets/assets.h"

// characterSheet cells of the scenery row.
constexpr int kCeilingBlock = 52;
constexpr int kGroundBlock = 54;
constexpr int kDecorationBlock = 55;

constexpr int kBlockSize = 48;
constexpr int kBlockRowEndX = 672;  // 14 blocks, the last at 624
constexpr int kGroundY = 264;

// One row of blocks across the screen, keyed, top edge at y.
inline void DrawBlockRow(int cell, int y) {
    for (int x = 0; x < kBlockRowEndX; x += kBlockSize) {
        BlitImage(x, y, assets.characterSheet[cell], 1);
    }
}
