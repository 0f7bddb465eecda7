// The table of every picture, sound and font the game uses, and its colours.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct GameAssets {
    int32_t slimeFrames[4];
    int32_t flameImage;
    int32_t gameOverImage1;  // shown when player 2 was crushed
    int32_t gameOverImage2;  // shown when player 1 was crushed
    int32_t endingImage;
    int32_t titleImage;
    int32_t backImage;
    int32_t clearBadge;
    int32_t characterSheet[56];
    int32_t tileImages[8];  // entry k draws map cell value k; 7 is the logo
    int32_t gameOverMusic;
    int32_t endingMusic;
    int32_t crushSound;
    int32_t stageMusic;
    int32_t jumpSound;
    int32_t openingMusic;
    int32_t font20;
    Colour white;
    Colour ceilingBrown;
    Colour grey;
};

extern GameAssets assets;

inline int32_t LogoImage() { return assets.tileImages[7]; }

// Makes the three colours; runs before anything else (and on reset).
void MakeAssetColours();
// Requests every asset, in its fixed order.
void LoadGameAssets();
void ResetGameAssets();
