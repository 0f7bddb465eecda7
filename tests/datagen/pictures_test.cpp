// The picture generator: files, sizes, transparent colour and cell layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Bmp {
    int width = 0, height = 0, bits = 0, compression = -1;
    std::vector<uint8_t> rgb;  // top-down, 3 bytes a pixel

    bool Key(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return p[0] == 0 && p[1] == 255 && p[2] == 0;
    }
    // Counts the keyed pixels of a box.
    int KeyCount(int x0, int y0, int w, int h) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += Key(x, y) ? 1 : 0;
        return n;
    }
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Reads an uncompressed bottom-up BMP; leaves width 0 when it is not one.
Bmp ReadBmp(const fs::path& path) {
    Bmp bmp;
    std::vector<uint8_t> b = ReadBytes(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return bmp;
    const uint32_t offset = Le32(b, 10);
    const int32_t width = static_cast<int32_t>(Le32(b, 18));
    const int32_t height = static_cast<int32_t>(Le32(b, 22));
    bmp.bits = b[28] | (b[29] << 8);
    bmp.compression = static_cast<int>(Le32(b, 30));
    if (width <= 0 || height <= 0 || bmp.bits != 24)
        return bmp;
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    if (b.size() < offset + row * height)
        return bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* src = &b[offset + row * (height - 1 - y) + x * 3];
            uint8_t* dst = &bmp.rgb[(static_cast<size_t>(y) * width + x) * 3];
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    return bmp;
}

// The pictures the build drew for the game folder.
const fs::path kBuiltPictures = fs::path(MORVISK_GAME_DIR) / "data" / "graphic";

// Runs the generator into `folder`; gives the folder of its pictures.
fs::path Generate(const fs::path& folder) {
    const std::string command =
        std::string("\"") + MORVISK_GAME_DIR "/morvisk-gen-pictures\" \"" + folder.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder / "graphic";
}

class Pictures : public ::testing::Test {
protected:
    static Bmp Load(const std::string& name) { return ReadBmp(kBuiltPictures / name); }
};

TEST_F(Pictures, EveryFileHasItsSizeAsUncompressed24BitBmp) {
    struct Expected {
        const char* name;
        int width, height;
    };
    const Expected files[] = {
        {"jem.bmp", 384, 336},        {"map.bmp", 224, 32},     {"slime_purple.bmp", 256, 64},
        {"back.bmp", 640, 480},       {"flame.bmp", 640, 480},  {"title.bmp", 640, 480},
        {"logo.bmp", 640, 480},       {"ending.bmp", 640, 480}, {"GAMEOVER_1.bmp", 640, 480},
        {"GAMEOVER_2.bmp", 640, 480}, {"icon.bmp", 32, 32},
    };
    for (const Expected& e : files) {
        Bmp bmp = Load(e.name);
        EXPECT_EQ(bmp.bits, 24) << e.name;
        EXPECT_EQ(bmp.compression, 0) << e.name;
        EXPECT_EQ(bmp.width, e.width) << e.name;
        EXPECT_EQ(bmp.height, e.height) << e.name;
    }
    // The badge is square, of a size that fits where the title and the
    // results screen put it.
    Bmp badge = Load("clear.bmp");
    EXPECT_EQ(badge.bits, 24);
    EXPECT_EQ(badge.width, badge.height);
    EXPECT_GE(badge.width, 48);
    EXPECT_LE(badge.width, 110);
}

TEST_F(Pictures, FullScreenPicturesHaveNoTransparentPixel) {
    for (const char* name :
         {"back.bmp", "title.bmp", "ending.bmp", "GAMEOVER_1.bmp", "GAMEOVER_2.bmp"}) {
        Bmp bmp = Load(name);
        ASSERT_EQ(bmp.width, 640) << name;
        EXPECT_EQ(bmp.KeyCount(0, 0, 640, 480), 0) << name;
    }
}

TEST_F(Pictures, OverlaysAreTransparentWhereThePlayShows) {
    Bmp flame = Load("flame.bmp");
    ASSERT_EQ(flame.width, 640);
    // The middle of the stage stays visible, the edges burn.
    EXPECT_EQ(flame.KeyCount(64, 64, 512, 352), 512 * 352);
    EXPECT_EQ(flame.KeyCount(0, 0, 640, 4), 0);            // the ceiling along the top
    EXPECT_LT(flame.KeyCount(0, 470, 640, 10), 640 * 10);  // flames along the bottom
    Bmp logo = Load("logo.bmp");
    ASSERT_EQ(logo.width, 640);
    EXPECT_EQ(logo.KeyCount(0, 300, 640, 180), 640 * 180);  // the title shows below the name
    EXPECT_LT(logo.KeyCount(0, 0, 640, 150), 640 * 150);
    for (const char* name : {"clear.bmp", "icon.bmp"}) {
        Bmp bmp = Load(name);
        ASSERT_GT(bmp.width, 0) << name;
        const int w = bmp.width;
        EXPECT_TRUE(bmp.Key(0, 0) && bmp.Key(w - 1, 0)) << name;
        EXPECT_LT(bmp.KeyCount(0, 0, w, w), w * w) << name;
    }
}

// The flame frame hides no one: along the bottom a solid band of at most 14
// rows and tongues no higher than 28 rows with gaps between them; along the
// sides dark stone colours, never fire.
TEST_F(Pictures, FlameFrameStaysLowAndItsSidesDoNotBurn) {
    Bmp flame = Load("flame.bmp");
    ASSERT_EQ(flame.width, 640);
    ASSERT_EQ(flame.height, 480);
    constexpr int kSide = 16;  // columns left to the side borders
    constexpr int kInner = 640 - 2 * kSide;
    // The band: rows 466 to 479 solid, every row above it open somewhere.
    EXPECT_EQ(flame.KeyCount(kSide, 466, kInner, 14), 0);
    for (int y = 452; y < 466; ++y)
        EXPECT_GT(flame.KeyCount(kSide, y, kInner, 1), 0) << "row " << y;
    // Nothing but the ceiling's teeth above the tongues' reach.
    EXPECT_EQ(flame.KeyCount(kSide, 40, kInner, 452 - 40), kInner * (452 - 40));
    // Tongues rise over part of the band and leave gaps over the rest.
    int tongues = 0;
    for (int x = kSide; x < 640 - kSide; ++x)
        tongues += flame.Key(x, 458) ? 0 : 1;
    EXPECT_GT(tongues, kInner / 8);
    EXPECT_LT(tongues, kInner / 2);
    // The sides, between the teeth and the band: dark and cool, no fire.
    for (int y = 40; y < 452; ++y) {
        for (int x : {0, 3, 8, 13, 626, 631, 636, 639}) {
            if (flame.Key(x, y))
                continue;
            const uint8_t* p = &flame.rgb[(static_cast<size_t>(y) * 640 + x) * 3];
            ASSERT_LE(p[0], p[2]) << "warm pixel at " << x << "," << y;
            ASSERT_LT(p[0] + p[1] + p[2], 3 * 64) << "bright pixel at " << x << "," << y;
        }
    }
}

TEST_F(Pictures, CharacterCellsKeepTheirContentInsideTheCell) {
    Bmp sheet = Load("jem.bmp");
    ASSERT_EQ(sheet.width, 384);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col) {
            const int x = col * 48, y = row * 48;
            SCOPED_TRACE("cell " + std::to_string(row * 8 + col));
            EXPECT_LT(sheet.KeyCount(x, y, 48, 48), 48 * 48);  // something is drawn
            // A transparent frame around the picture: nothing bleeds into a
            // neighbouring cell.
            EXPECT_EQ(sheet.KeyCount(x, y + 47, 48, 1), 48);
            EXPECT_EQ(sheet.KeyCount(x, y, 1, 48), 48);
            EXPECT_EQ(sheet.KeyCount(x + 47, y, 1, 48), 48);
            // The stage centres the picture on the hit box, whose bottom is
            // on the ground: the character stands on the middle row.
            if (row != 5) {
                EXPECT_EQ(sheet.KeyCount(x, y + 28, 48, 20), 48 * 20);
            }
        }
}

TEST_F(Pictures, SceneryBlocksFillTheirCells) {
    Bmp sheet = Load("jem.bmp");
    ASSERT_EQ(sheet.width, 384);
    const int rowY = 6 * 48;
    // Ceiling (52): its top row meets the brown ceiling drawn above it.
    EXPECT_EQ(sheet.KeyCount(4 * 48, rowY, 48, 1), 0);
    EXPECT_LT(sheet.KeyCount(4 * 48, rowY, 48, 48), 48 * 48 / 4);
    // Ground (54) and decoration (55) are laid as solid blocks.
    EXPECT_EQ(sheet.KeyCount(6 * 48, rowY, 48, 48), 0);
    EXPECT_EQ(sheet.KeyCount(7 * 48, rowY, 48, 48), 0);
}

TEST_F(Pictures, TilesAndSlimeFramesAreDrawnInTheirCells) {
    Bmp tiles = Load("map.bmp");
    ASSERT_EQ(tiles.width, 224);
    EXPECT_EQ(tiles.KeyCount(0, 0, 32, 32), 32 * 32);  // value 0 is never drawn
    EXPECT_EQ(tiles.KeyCount(32, 0, 32, 32), 0);       // a solid block is solid
    for (int k = 2; k <= 6; ++k)
        EXPECT_LT(tiles.KeyCount(k * 32, 0, 32, 32), 32 * 32 * 9 / 10) << k;

    Bmp slime = Load("slime_purple.bmp");
    ASSERT_EQ(slime.width, 256);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("slime " + std::to_string(i));
        EXPECT_LT(slime.KeyCount(i * 64, 0, 64, 64), 64 * 64 * 3 / 4);
        EXPECT_EQ(slime.KeyCount(i * 64, 0, 1, 64), 64);
        EXPECT_EQ(slime.KeyCount(i * 64 + 63, 0, 1, 64), 64);
        EXPECT_EQ(slime.KeyCount(i * 64, 0, 64, 1), 64);
        // It rests on the ground row: the bottom row is part of the body.
        EXPECT_LT(slime.KeyCount(i * 64, 63, 64, 1), 64);
    }
}

TEST(PicturesDeterminism, AFreshRunWritesTheBytesOfTheBuild) {
    const ScratchDir scratch(ScratchDir::kStayOutside, "pictures");
    const fs::path fresh = Generate(scratch.path());
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fresh)) {
        const fs::path built = kBuiltPictures / entry.path().filename();
        ASSERT_TRUE(fs::exists(built)) << built;
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(built)) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 12);
}

}  // namespace
