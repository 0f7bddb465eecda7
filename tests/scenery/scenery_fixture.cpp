/*
 * Builds the files every scenery test runs against and brings up the headless platform. Pictures
 * are written as BMPs whose cells each get a colour computed from the cell number, and one fixture
 * sound is copied under each music name, together with the font when one is found. The
 * Fixture*Colour functions are the same formulas the painters use, so tests compare drawn pixels
 * directly against them. SetUp writes the files, resets the platform, assets, opening and save
 * record, then starts the platform with green keyed; LoadAssetsNow is called after that. TearDown
 * stops the platform before removing the scratch folder.
 */
#include "scenery_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "record/save_record.h"
#include "scenery/opening.h"
#include "assets/assets.h"
#include "support/pictures.h"

namespace {

// Matches SetColourKey(0, 255, 0) in SetUp.
constexpr Colour kKey = 0x00FF00;  // pure green: skipped when drawn keyed

struct WholePicture {
    const char* name;
    int width;
    int height;
    Colour colour;
};

const WholePicture kWholePictures[] = {
    {"flame", 32, 32, 0xF08020},      {"GAMEOVER_1", 64, 48, 0x802020},
    {"GAMEOVER_2", 64, 48, 0x208080}, {"ending", 64, 48, 0xE0E040},
    {"logo", 96, 40, 0x4040E0},       {"title", 64, 48, 0xA0A0A0},
    {"clear", 80, 60, 0xFFD700},
};

Colour ByteColour(int r, int g, int b) { return static_cast<Colour>((r << 16) | (g << 8) | b); }

// Cells carry a keyed corner, so keying shows in the pictures as well.
bool InKeyedCorner(int xInCell, int yInCell) { return xInCell + yInCell < 6; }

// The 256-pixel width holds four 64-pixel frames. The corner where x + y < 6 inside each frame is
// key green.
Colour SlimePixel(int x, int y) {
    return InKeyedCorner(x % 64, y % 64) ? kKey : FixtureSlimeColour(x / 64);
}
// Cell = row * 8 + column: (100, 60) lies in row 1, column 2, so cell 10.
Colour SheetPixel(int x, int y) {
    return InKeyedCorner(x % 48, y % 48) ? kKey : FixtureSheetColour((y / 48) * 8 + x / 48);
}
// Seven vertical strips with no keyed corner.
Colour TilePixel(int x, int /*y*/) { return FixtureTileColour(x / 32); }
Colour BackPixel(int, int) { return kFixtureBackColour; }

Colour wholeColour;  // the colour WholePixel paints, set before each write
Colour WholePixel(int, int) { return wholeColour; }

// Without them every load would complain; the font also makes texts show.
void CopyFixtureSoundsAndFont(const std::string& folder) {
    std::filesystem::create_directories(folder + "/data/music");
    for (const char* name : {"ゲームオーバー.ogg", "エンディング.ogg", "gusya.mp3", "main_bgm.ogg",
                             "jump.ogg", "オープニング.ogg"}) {
        std::filesystem::copy_file(kFixtureSoundFile, folder + "/data/music/" + name);
    }
    std::filesystem::create_directories(folder + "/data/font");
    // The game folder is tried before the system path, and the first font found is copied. If
    // neither exists, no font is copied.
    for (const char* font : {MORVISK_GAME_DIR "/data/font/DotGothic16-Regular.ttf",
                             "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf"}) {
        if (std::filesystem::exists(font)) {
            std::filesystem::copy_file(font, folder + "/data/font/DotGothic16-Regular.ttf");
            break;
        }
    }
}

}  // namespace

// Red runs from 120 to 210 over the four frames.
Colour FixtureSlimeColour(int cell) { return ByteColour(120 + 30 * cell, 40, 170); }
// Blue is 90 + cell, so all 56 cells differ; cell 55 gives (215, 210, 145).
Colour FixtureSheetColour(int cell) {
    return ByteColour(40 + 25 * (cell % 8), 30 + 30 * (cell / 8), 90 + cell);
}
Colour FixtureTileColour(int cell) { return ByteColour(200, 20 * cell, 60); }
Colour FixtureWholeColour(const char* name) {
    for (const WholePicture& picture : kWholePictures) {
        if (std::strcmp(picture.name, name) == 0)
            return picture.colour;
    }
    // An unknown name records a failure and returns black.
    ADD_FAILURE() << "no fixture picture " << name;
    return 0;
}

void WriteFixturePictures(const std::string& folder) {
    std::string graphic = folder + "/data/graphic/";
    std::filesystem::create_directories(graphic);
    WriteBmpOf(graphic + "slime_purple.bmp", 256, 64, SlimePixel);
    WriteBmpOf(graphic + "jem.bmp", 384, 336, SheetPixel);
    WriteBmpOf(graphic + "map.bmp", 224, 32, TilePixel);
    WriteBmpOf(graphic + "back.bmp", 640, 480, BackPixel);
    for (const WholePicture& picture : kWholePictures) {
        wholeColour = picture.colour;
        WriteBmpOf(graphic + picture.name + ".bmp", picture.width, picture.height, WholePixel);
    }
}

void SceneryTest::SetUp() {
    scratch = std::make_unique<ScratchDir>(ScratchDir::kEnter, "scenery");
    folder = scratch->path().string();
    WriteFixturePictures(folder);
    CopyFixtureSoundsAndFont(folder);

    PlatformResetForTests();
    ResetGameAssets();
    opening = OpeningScene{};
    ResetSaveRecord();
    HeadlessSelect();
    ASSERT_EQ(StartPlatform(), 0);
    SetColourKey(0, 255, 0);
}

void SceneryTest::TearDown() {
    StopPlatform();
    PlatformResetForTests();
    scratch.reset();
}

void SceneryTest::LoadAssetsNow() {
    // Background loading is off so that LoadGameAssets finishes its loads and tests can draw right
    // after it.
    SetBackgroundLoading(0);
    LoadGameAssets();
}

Colour SceneryTest::Pixel(int x, int y) {
    return HeadlessBackBuffer()[y * kScreenWidth + x] & 0xFFFFFF;
}
