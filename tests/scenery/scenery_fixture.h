// A small world of fixture pictures for the scenery tests: every picture the
// game loads, each cell painted in its own plain colour, written to a
// private folder that the test makes its working directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/scratch_dir.h"

// The colour (0x00RRGGBB) that fills the fixture picture or cell.
Colour FixtureSlimeColour(int cell);          // slime_purple.bmp, cells 0..3
Colour FixtureSheetColour(int cell);          // jem.bmp, cells 0..55
Colour FixtureTileColour(int cell);           // map.bmp, cells 0..6
Colour FixtureWholeColour(const char* name);  // e.g. "flame", "logo"
constexpr Colour kFixtureBackColour = 0x1E2A44;

// 11 s of silence and then 1 s of a tone; every sound of the game uses it.
constexpr const char* kFixtureSoundFile =
    MORVISK_SOURCE_DIR "/tests/scenery/fixtures/late_tone.ogg";

// Writes every picture of the game under <folder>/data/graphic.
void WriteFixturePictures(const std::string& folder);

// Each test: a fresh headless platform, the working directory in a private
// folder holding the fixture pictures, the game's globals at their start.
class SceneryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads every asset as the game does, but waits for nothing.
    void LoadAssetsNow();
    static Colour Pixel(int x, int y);

    std::unique_ptr<ScratchDir> scratch;  // the working directory meanwhile
    std::string folder;
};
