// The table of every picture, sound and font the game uses, and its colours.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct GameAssets {
    int32_t slimeFrames[4] = {};
    int32_t flameImage = 0;
    int32_t gameOverImage1 = 0;  // shown when player 2 was crushed
    int32_t gameOverImage2 = 0;  // shown when player 1 was crushed
    int32_t endingImage = 0;
    int32_t titleImage = 0;
    int32_t backImage = 0;
    int32_t clearBadge = 0;
    int32_t characterSheet[56] = {};
    int32_t tileImages[8] = {};  // entry k draws map cell value k; 7 is the logo
    int32_t gameOverMusic = 0;
    int32_t endingMusic = 0;
    int32_t crushSound = 0;
    int32_t stageMusic = 0;
    int32_t jumpSound = 0;
    int32_t openingMusic = 0;
    int32_t font20 = 0;
    Colour white = 0;
    Colour ceilingBrown = 0;
    Colour grey = 0;
};

extern GameAssets assets;

inline int32_t LogoImage() { return assets.tileImages[7]; }

// Makes the three colours; runs before anything else (and on reset).
void MakeAssetColours();
// Requests every asset, in its fixed order.
void LoadGameAssets();
void ResetGameAssets();
