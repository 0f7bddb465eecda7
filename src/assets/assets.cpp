// The table of every picture, sound and font, requested once at start-up.
#include "assets/assets.h"

GameAssets assets;

namespace {

constexpr int kSoundBuffers = 3;  // three plays of one sound may overlap
constexpr int kNoSharedSound = -1;
constexpr int kOpeningVolume = 200;
constexpr int kEndingVolume = 160;
constexpr int kStageMusicLoopStartMs = 11420;  // the loop skips the intro
constexpr int kFontSize = 20;
constexpr int kFontDefault = -1;

// The colours exist before the entry point runs its first step, so that
// nothing can ever see them unset.
const bool coloursMadeAtStart = (MakeAssetColours(), true);

}  // namespace

void MakeAssetColours() {
    assets.white = MakeColour(255, 255, 255);
    assets.ceilingBrown = MakeColour(128, 64, 0);
    assets.grey = MakeColour(128, 128, 128);
}

void LoadGameAssets() {
    // The slime comes first: the Loading scene shows it while the rest loads.
    LoadImageCells("data/graphic/slime_purple.bmp", 4, 4, 1, 64, 64, assets.slimeFrames, 0);

    assets.flameImage = LoadImageFile("data/graphic/flame.bmp", 0);
    assets.gameOverImage1 = LoadImageFile("data/graphic/GAMEOVER_1.bmp", 0);
    assets.gameOverImage2 = LoadImageFile("data/graphic/GAMEOVER_2.bmp", 0);
    assets.endingImage = LoadImageFile("data/graphic/ending.bmp", 0);
    assets.tileImages[7] = LoadImageFile("data/graphic/logo.bmp", 0);
    assets.titleImage = LoadImageFile("data/graphic/title.bmp", 0);
    assets.backImage = LoadImageFile("data/graphic/back.bmp", 0);
    assets.clearBadge = LoadImageFile("data/graphic/clear.bmp", 0);

    LoadImageCells("data/graphic/jem.bmp", 56, 8, 7, 48, 48, assets.characterSheet, 0);
    LoadImageCells("data/graphic/map.bmp", 7, 7, 1, 32, 32, assets.tileImages, 0);

    assets.gameOverMusic =
        LoadSoundMemBase("data/music/ゲームオーバー.ogg", kSoundBuffers, kNoSharedSound);
    assets.endingMusic =
        LoadSoundMemBase("data/music/エンディング.ogg", kSoundBuffers, kNoSharedSound);
    assets.crushSound = LoadSoundMemBase("data/music/gusya.mp3", kSoundBuffers, kNoSharedSound);
    assets.stageMusic = LoadSoundMemBase("data/music/main_bgm.ogg", kSoundBuffers, kNoSharedSound);
    assets.jumpSound = LoadSoundMemBase("data/music/jump.ogg", kSoundBuffers, kNoSharedSound);
    assets.openingMusic =
        LoadSoundMemBase("data/music/オープニング.ogg", kSoundBuffers, kNoSharedSound);

    // The sounds may still be loading; the platform keeps these settings
    // and applies them once each sound is ready.
    SetSoundVolume(kOpeningVolume, assets.openingMusic);
    SetSoundVolume(kEndingVolume, assets.endingMusic);
    SetSoundLoopStartMs(kStageMusicLoopStartMs, assets.stageMusic);

    assets.font20 = CreateFontToHandle(nullptr, kFontSize, kFontDefault, kFontDefault, kFontDefault,
                                       kFontDefault, 0, kFontDefault);
}

void ResetGameAssets() {
    assets = GameAssets{};
    MakeAssetColours();
}
