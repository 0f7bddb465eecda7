// The asset table: what is requested, in which order, with which settings.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/internal/audio.h"
#include "assets/assets.h"
#include "scenery_fixture.h"

namespace {

using AssetsTest = SceneryTest;

// Expects the asset colours to be in place before any test code runs, and expects ResetGameAssets
// to clear the flame handle to 0 while leaving the ceiling colour unchanged.
TEST(AssetColours, MadeBeforeAnythingRuns) {
    // Nothing in this program has called MakeAssetColours yet.
    EXPECT_EQ(assets.white, MakeColour(255, 255, 255));
    EXPECT_EQ(assets.ceilingBrown, MakeColour(128, 64, 0));
    EXPECT_EQ(assets.grey, MakeColour(128, 128, 128));
    ResetGameAssets();
    EXPECT_EQ(assets.ceilingBrown, MakeColour(128, 64, 0));
    EXPECT_EQ(assets.flameImage, 0);
}

// Draws one picture alone and reads the colour at (x, y).
Colour DrawnColour(int32_t image, int x, int y) {
    // Clears first so that the sampled pixel can only come from this picture; the mask drops the
    // top byte so only red, green and blue are compared. For example, (10, 10) reads index 10 *
    // kScreenWidth + 10.
    ClearBackBuffer();
    BlitImage(0, 0, image, 0);
    return HeadlessBackBuffer()[y * kScreenWidth + x] & 0xFFFFFF;
}

// Each fixture picture is painted with colours computed per picture or per cell, so a handle that
// points at the wrong file or cell draws the wrong colour. Sample points sit inside the smallest
// picture (32 x 32 for the flame) and away from the keyed corner of each cell.
TEST_F(AssetsTest, EveryPictureComesFromItsFile) {
    LoadAssetsNow();
    struct Whole {
        int32_t handle;
        const char* file;
    };
    const Whole kWhole[] = {
        {assets.flameImage, "flame"},
        {assets.gameOverImage1, "GAMEOVER_1"},
        {assets.gameOverImage2, "GAMEOVER_2"},
        {assets.endingImage, "ending"},
        {LogoImage(), "logo"},
        {assets.titleImage, "title"},
        {assets.clearBadge, "clear"},
    };
    for (const Whole& w : kWhole) {
        EXPECT_EQ(DrawnColour(w.handle, 10, 10), FixtureWholeColour(w.file)) << w.file;
    }
    // The back picture is sampled far from the origin, so it must span most of the 640 x 480 file.
    EXPECT_EQ(DrawnColour(assets.backImage, 600, 400), kFixtureBackColour);
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(DrawnColour(assets.slimeFrames[cell], 32, 32), FixtureSlimeColour(cell));
    }
    // 56 cells are 8 columns by 7 rows of 48-pixel cells in the 384 x 336 sheet; (24, 24) is each
    // cell's centre.
    for (int cell = 0; cell < 56; ++cell) {
        EXPECT_EQ(DrawnColour(assets.characterSheet[cell], 24, 24), FixtureSheetColour(cell))
            << "cell " << cell;
    }
    // Seven 32-pixel strips across the 224-pixel tile file; x 16 is the middle of each strip.
    for (int cell = 0; cell < 7; ++cell) {
        EXPECT_EQ(DrawnColour(assets.tileImages[cell], 16, 16), FixtureTileColour(cell));
    }
}

TEST_F(AssetsTest, RequestsInTheirFixedOrder) {
    LoadAssetsNow();
    // Handles are issued in request order, so they rise along the table.
    std::vector<int32_t> images(assets.slimeFrames, assets.slimeFrames + 4);
    for (int32_t h :
         {assets.flameImage, assets.gameOverImage1, assets.gameOverImage2, assets.endingImage,
          LogoImage(), assets.titleImage, assets.backImage, assets.clearBadge}) {
        images.push_back(h);
    }
    images.insert(images.end(), assets.characterSheet, assets.characterSheet + 56);
    images.insert(images.end(), assets.tileImages, assets.tileImages + 7);
    for (size_t i = 1; i < images.size(); ++i) {
        EXPECT_LT(images[i - 1], images[i]) << "request " << i;
    }
    // Sound handles are checked only against one another, so their numbering can be separate from
    // the pictures.
    const int32_t sounds[] = {assets.gameOverMusic, assets.endingMusic, assets.crushSound,
                              assets.stageMusic,    assets.jumpSound,   assets.openingMusic};
    for (size_t i = 1; i < std::size(sounds); ++i) {
        EXPECT_LT(sounds[i - 1], sounds[i]) << "sound " << i;
    }
    EXPECT_NE(assets.font20, kNoHandle);
}

// Rows between the first and last white pixel of a text drawn at (0, 0).
int InkHeight() {
    // Scans the 200 x 64 corner at the top left. `top` keeps the first row with pure white and
    // `bottom` the last one, so white in rows 3 to 14 gives 12; a buffer with no white gives 0.
    int top = -1, bottom = -1;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 200; ++x) {
            if ((HeadlessBackBuffer()[y * kScreenWidth + x] & 0xFFFFFF) == 0xFFFFFF) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(AssetsTest, Font20IsLargerThanTheDefaultFont) {
    LoadAssetsNow();
    ClearBackBuffer();
    PrintFormatted(0, 0, 0xFFFFFF, "%s", "総プレイ回数");
    int defaultHeight = InkHeight();
    ClearBackBuffer();
    PrintFormattedWithFont(0, 0, 0xFFFFFF, assets.font20, "%s", "総プレイ回数");
    int font20Height = InkHeight();
    // ASSERT so that text with no visible ink stops the test before the comparison could pass by
    // accident.
    ASSERT_GT(defaultHeight, 8);
    EXPECT_GT(font20Height, defaultHeight);
    EXPECT_LE(font20Height, 20);
}

std::vector<std::string> startedPaths;
// Records only "start" events, by path, into the global list; the caller clears it before use.
void RecordStart(const char* event, const char* path, int, void*) {
    if (std::string(event) == "start")
        startedPaths.push_back(path);
}

TEST_F(AssetsTest, EverySoundComesFromItsFile) {
    LoadAssetsNow();
    startedPaths.clear();
    // Each sound is started and halted at once; only its start is needed to learn which file backs
    // the handle.
    HeadlessSetSoundHook(RecordStart, nullptr);
    for (int32_t h : {assets.gameOverMusic, assets.endingMusic, assets.crushSound,
                      assets.stageMusic, assets.jumpSound, assets.openingMusic}) {
        StartSound(h, kPlayOnce, 1);
        HaltSound(h);
    }
    // Removes the hook so that later sounds do not add to `startedPaths`.
    HeadlessSetSoundHook(nullptr, nullptr);
    const std::vector<std::string> expected = {
        "data/music/ゲームオーバー.ogg", "data/music/エンディング.ogg",
        "data/music/gusya.mp3",          "data/music/main_bgm.ogg",
        "data/music/jump.ogg",           "data/music/オープニング.ogg"};
    EXPECT_EQ(startedPaths, expected);
}

// Background loading is on only around LoadGameAssets, and manual loading keeps every request
// pending, so each test decides when the loads finish by calling HeadlessFinishLoads.
class AssetSoundsTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        // Everything requested while background loading is on, as at start-up,
        // and nothing loaded until we say so.
        HeadlessSetManualLoading(true);
        SetBackgroundLoading(1);
        LoadGameAssets();
        SetBackgroundLoading(0);
    }

    // Plays the sound alone for `seconds` and returns the loudest sample of
    // the last `tailSeconds`.
    static int Loudest(int32_t sound, int mode, double seconds, double tailSeconds) {
        StartSound(sound, mode, 1);
        // Counts are in mixer frames. With seconds 11.8 and tailSeconds 0.6, only the last 0.6 s
        // of mixed output is measured.
        int total = static_cast<int>(seconds * kMixRate);
        int tailStart = total - static_cast<int>(tailSeconds * kMixRate);
        // Room for 4096 interleaved stereo frames, two samples each.
        std::vector<int16_t> block(2 * 4096);
        int loudest = 0;
        for (int done = 0; done < total;) {
            int frames = std::min(4096, total - done);
            MixerRender(block.data(), frames);
            for (int i = 0; i < frames; ++i) {
                if (done + i < tailStart)
                    continue;
                // Samples are widened to int before std::abs, so -32768 yields 32768 instead of
                // overflowing.
                loudest = std::max(
                    {loudest, std::abs(int(block[2 * i])), std::abs(int(block[2 * i + 1]))});
            }
            done += frames;
        }
        HaltSound(sound);
        return loudest;
    }
};

TEST_F(AssetSoundsTest, HandlesAtOnceAndLoadingUntilFinished) {
    // Covers the first and last entries of the picture arrays, the logo and two sounds. All of
    // them must have a handle at once and still be loading until the loads are finished.
    const int32_t handles[] = {assets.slimeFrames[0], assets.backImage, assets.characterSheet[55],
                               assets.tileImages[6],  LogoImage(),      assets.gameOverMusic,
                               assets.openingMusic};
    for (int32_t h : handles) {
        EXPECT_NE(h, kNoHandle);
        EXPECT_NE(IsStillLoading(h), 0) << h;
    }
    EXPECT_GT(PendingLoadCount(), 0);
    HeadlessFinishLoads();
    EXPECT_EQ(PendingLoadCount(), 0);
    for (int32_t h : handles)
        EXPECT_EQ(IsStillLoading(h), 0) << h;
}

TEST_F(AssetSoundsTest, VolumesGivenWhileLoadingHold) {
    HeadlessFinishLoads();
    // Every music name is a copy of the same fixture sound, so this sound's loudness is the
    // reference level. The ASSERT stops the test on silence.
    int full = Loudest(assets.gameOverMusic, kPlayOnce, 11.8, 0.6);
    ASSERT_GT(full, 1000);
    struct VolumeCase {
        int32_t sound;
        int volume;
    };
    const VolumeCase kCases[] = {{assets.openingMusic, 200},
                                 {assets.endingMusic, 160},
                                 {assets.jumpSound, 255},
                                 {assets.crushSound, 255}};
    for (const VolumeCase& c : kCases) {
        // The gain is divided by 65536 as a fixed-point factor: a gain of 32768 would expect half
        // of `full`. The tolerance is 1% of `full`.
        double expected = full * (SoundVolumeGain(c.volume) / 65536.0);
        EXPECT_NEAR(Loudest(c.sound, kPlayOnce, 11.8, 0.6), expected, full * 0.01)
            << "volume " << c.volume;
    }
}

TEST_F(AssetSoundsTest, StageMusicLoopsFromElevenSeconds) {
    HeadlessFinishLoads();
    // After the first pass (12 s) a loop from 11.42 s lands in the tone; a
    // loop from the start would be silent.
    EXPECT_GT(Loudest(assets.stageMusic, kPlayLoop, 12.3, 0.25), 1000);
    // The jump sound is the same file looped from its start, so in the same window it must stay
    // near silent.
    EXPECT_LT(Loudest(assets.jumpSound, kPlayLoop, 12.3, 0.25), 50);
}

}  // namespace
