// The FMF reader and the cell query.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "stage/tile_map.h"
#include "stage_support.h"

namespace {

// SetUp calls ResetStageWorld and TearDown calls ResetTileMap, so a map loaded by one test is
// dropped before the next test starts.
class TileMapTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStageWorld(); }
    void TearDown() override { ResetTileMap(); }

    // Loads the bytes through the file reader; its result.
    int LoadBytes(const std::vector<uint8_t>& bytes) {
        // The file is written by bare name and read back under data/fmf/, so this relies on
        // WriteMapFile writing into that folder.
        WriteMapFile("test.fmf", bytes);
        return LoadMapFile("data/fmf/test.fmf");
    }
};

// A 3 x 2 map whose cells tell their position: value 10 x row + column + 1.
FmfSpec NumberedMap(uint8_t bits) {
    // Each cell value is nonzero and unique: (0,0)=1, (2,0)=3, (0,1)=11, (2,1)=13, stored row by
    // row, so cells[5] is (2,1). A 0 read back can only mean an Empty cell, never a real one.
    FmfSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitsPerCell = bits;
    for (uint32_t r = 0; r < 2; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            spec.cells.push_back(10 * r + c + 1);
        }
    }
    return spec;
}

// With nothing loaded, both queries answer -1 for in-range and out-of-range points alike.
TEST_F(TileMapTest, NoMapAnswersMinusOneEverywhere) {
    for (float x : {-40.0f, 0.0f, 5.0f, 100.0f}) {
        EXPECT_EQ(CellAt(x, 5.0f), -1);
    }
    EXPECT_EQ(CellAtIndex(0, 0), -1);
}

// Pixels map to cells by dividing by 32 and truncating toward zero: -10/32 = -0.31 gives column 0,
// but -32/32 gives column -1. NaN, infinities and values outside int32 must answer -1 instead of
// landing on some cell.
TEST_F(TileMapTest, PointsTruncateTowardZeroIntoCells) {
    ASSERT_EQ(LoadBytes(MakeFmf(NumberedMap(8))), 1);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        int32_t expected;
    } cases[] = {
        {-10.0f, 5.0f, 1},                              // -10 truncates to column 0
        {-31.9f, -31.9f, 1},                            // still column 0, row 0
        {-32.0f, 5.0f, -1},                             // column -1
        {5.0f, -32.0f, -1},                             // row -1
        {95.5f, 0.0f, 3},                               // width x 32 - 0.5: last cell of row 0
        {96.0f, 0.0f, -1},                              // width x 32: outside
        {0.0f, 32.0f, 11},         {95.9f, 63.9f, 13},  // last cell of the map
        {0.0f, 64.0f, -1},                              // height x 32
        {nan, 0.0f, -1},           {0.0f, nan, -1},
        {inf, 0.0f, -1},           {-inf, 0.0f, -1},
        {0.0f, -inf, -1},          {3.0e9f, 0.0f, -1},
        {-3.0e9f, 0.0f, -1},       {-2147483648.0f, 0.0f, -1},  // the smallest int32 itself
        {0.0f, 2147483520.0f, -1},                              // the largest float below 2^31
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
}

// cells[5] is cell (2,1), which is point (64,32). 0xBEEF needs 16 bits, so reading it back whole
// for 4 and 32 shows that every width but 8 takes the 16-bit path, while bitsPerCell keeps the
// header's own number.
TEST_F(TileMapTest, CellWidthsFollowBitsPerCell) {
    // 8 bits read single bytes; 16 (and anything else: 4, 32) read 16-bit
    // little-endian numbers.
    for (uint8_t bits : {8, 16, 4, 32}) {
        FmfSpec spec = NumberedMap(bits);
        spec.cells[5] = bits == 8 ? 255 : 0xBEEF;
        ASSERT_EQ(LoadBytes(MakeFmf(spec)), 1);
        EXPECT_EQ(CellAtIndex(0, 0), 1) << int(bits);
        EXPECT_EQ(CellAtIndex(1, 1), 12) << int(bits);
        EXPECT_EQ(CellAt(64.0f, 32.0f), bits == 8 ? 255 : 0xBEEF) << int(bits);
        EXPECT_EQ(tileMap.bitsPerCell, bits);
    }
}

// Six 16-bit cells give dataSize 12. layerCount 3 with data for only one layer still loads.
TEST_F(TileMapTest, HeaderIsKeptAsRead) {
    FmfSpec spec = NumberedMap(16);
    spec.layerCount = 3;
    std::vector<uint8_t> bytes = MakeFmf(spec);
    bytes[16] = 16;  // chip sizes are kept but play no part
    bytes[17] = 24;
    ASSERT_EQ(LoadBytes(bytes), 1);
    EXPECT_EQ(std::memcmp(tileMap.identifier, "FMF_", 4), 0);
    EXPECT_EQ(tileMap.dataSize, 12u);
    EXPECT_EQ(tileMap.width, 3u);
    EXPECT_EQ(tileMap.height, 2u);
    EXPECT_EQ(tileMap.chipWidth, 16);
    EXPECT_EQ(tileMap.chipHeight, 24);
    EXPECT_EQ(tileMap.layerCount, 3);
    // The 16 x 24 chip sizes do not change the grid: (33,33) still falls in 32-pixel cell (1,1),
    // which holds 12.
    EXPECT_EQ(CellAt(33.0f, 33.0f), 12);
}

// Zero layers still allocates cells and returns 1, yet every query answers -1 as if no map were
// loaded.
TEST_F(TileMapTest, NoLayersLoadsButAnswersMinusOne) {
    FmfSpec spec = NumberedMap(8);
    spec.layerCount = 0;
    ASSERT_EQ(LoadBytes(MakeFmf(spec)), 1);
    EXPECT_NE(tileMap.cells, nullptr);
    EXPECT_EQ(CellAt(0.0f, 0.0f), -1);
    EXPECT_EQ(CellAtIndex(2, 1), -1);
}

// Six 99s follow the first layer, so dataSize 12 covers both layers at 8 bits, but queries only
// ever read the first 6 bytes.
TEST_F(TileMapTest, OnlyTheFirstLayerIsRead) {
    FmfSpec spec = NumberedMap(8);
    spec.layerCount = 2;
    for (int i = 0; i < 6; ++i) {
        spec.cells.push_back(99);
    }
    ASSERT_EQ(LoadBytes(MakeFmf(spec)), 1);
    EXPECT_EQ(tileMap.dataSize, 12u);
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(CellAtIndex(c, r), 10 * r + c + 1);
        }
    }
}

// No cell bytes at all: in-range cells read 0 (Empty), and one column past the width reads -1.
TEST_F(TileMapTest, EmptyCellDataIsAMapWithEmptyCells) {
    FmfSpec spec;
    spec.width = 2;
    spec.height = 2;
    ASSERT_EQ(LoadBytes(MakeFmf(spec)), 1);
    EXPECT_EQ(CellAtIndex(1, 1), 0);
    EXPECT_EQ(CellAtIndex(2, 1), -1);
}

// Damaged files: a truncated file fails before anything is allocated; data
// that does not cover the first layer, or a width x height beyond 32 bits,
// loads and reads the missing cells as Empty.
TEST_F(TileMapTest, DamagedFiles) {
    // A complete 8-bit 3 x 2 map is 20 header bytes plus 6 cell bytes; the cases below cut or
    // alter it.
    const std::vector<uint8_t> good = MakeFmf(NumberedMap(8));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // what the load says is wrong
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}, "0 bytes long, shorter than the 20-byte header"});
    // One byte short of the 20-byte header.
    cases.push_back({"short header", {good.begin(), good.begin() + 19}, "19 bytes long"});
    cases.push_back({"header only",
                     {good.begin(), good.begin() + 20},
                     "promises 6 bytes of cells, the file holds 0"});
    cases.push_back({"cells cut short",
                     {good.begin(), good.end() - 1},
                     "promises 6 bytes of cells, the file holds 5"});
    {
        FmfSpec spec = NumberedMap(8);
        std::memcpy(spec.identifier, "FMF-", 4);
        cases.push_back({"wrong identifier", MakeFmf(spec), "not an FMF map"});
    }
    {
        // The reason must quote the full 32-bit dataSize, compared against the bytes the file
        // really holds.
        FmfSpec spec = NumberedMap(8);
        spec.forceDataSize = true;
        spec.dataSize = 0xFFFFFFFFu;
        cases.push_back({"dataSize beyond the file", MakeFmf(spec), "promises 4294967295"});
    }
    // Every failure must leave cells null, answer -1 and put the case's reason into MapLoadError.
    for (const Case& c : cases) {
        EXPECT_EQ(LoadBytes(c.bytes), 0) << c.what;
        EXPECT_EQ(tileMap.cells, nullptr) << c.what;
        EXPECT_EQ(CellAt(0.0f, 0.0f), -1) << c.what;
        EXPECT_NE(std::string(MapLoadError()).find(c.reason), std::string::npos)
            << c.what << ": " << MapLoadError();
    }
    // A successful load empties MapLoadError, so no stale reason from the last failed case
    // survives.
    ASSERT_EQ(LoadBytes(good), 1);
    EXPECT_STREQ(MapLoadError(), "");
}

// At 16 bits, 7 bytes hold cells 0 to 2 whole and only the low byte of cell 3, (0,1). That half
// cell reads 0, not 11, so a partial cell counts as missing.
TEST_F(TileMapTest, CellsBeyondShortDataReadAsEmpty) {
    // The data holds 4 of the 6 cells at 8 bits, 3.5 at 16 bits.
    for (uint8_t bits : {8, 16}) {
        FmfSpec spec = NumberedMap(bits);
        spec.cells.resize(4);
        spec.forceDataSize = true;
        spec.dataSize = bits == 8 ? 4 : 7;
        std::vector<uint8_t> bytes = MakeFmf(spec);
        // Cut the file to exactly header plus dataSize. At 16 bits this drops the last of the 8
        // written cell bytes; at 8 bits it changes nothing.
        bytes.resize(kFmfHeaderSize + spec.dataSize);
        ASSERT_EQ(LoadBytes(bytes), 1) << int(bits);
        EXPECT_EQ(CellAtIndex(2, 0), 3) << int(bits);
        EXPECT_EQ(CellAtIndex(0, 1), bits == 8 ? 11 : 0) << int(bits);
        EXPECT_EQ(CellAtIndex(1, 1), 0) << int(bits);
        EXPECT_EQ(CellAtIndex(2, 1), 0) << int(bits);
        EXPECT_EQ(CellAtIndex(3, 1), -1) << int(bits);
    }
}

TEST_F(TileMapTest, HugeDimensionsNeverWrapOntoOtherCells) {
    // 0x10000 x 0x10001 cells is 2^32 + 2^16: a 32-bit index would wrap
    // the last row's cells back onto the first bytes of data.
    FmfSpec spec;
    spec.width = 0x10000;
    spec.height = 0x10001;
    spec.cells = {7, 8, 9};
    ASSERT_EQ(LoadBytes(MakeFmf(spec)), 1);
    EXPECT_EQ(CellAtIndex(1, 0), 8);
    // Cell (1, 0x10000) has index 2^32 + 1. Cut to 32 bits, that would read byte 1, which holds 8;
    // it must read 0 instead.
    EXPECT_EQ(CellAtIndex(1, 0x10000), 0);
    // Column 0x7FFFFFFF is past width 0x10000, so it answers -1 rather than 0.
    EXPECT_EQ(CellAtIndex(0x7FFFFFFF, 0), -1);
    EXPECT_EQ(CellAt(2097120.0f, 2097120.0f), 0);  // cell (65535, 65535)
    // 0xFFFFFFFF squared is near 2^64 cells. The map still loads, the given values stay at their
    // indices, and far cells read Empty.
    spec.width = 0xFFFFFFFFu;
    spec.height = 0xFFFFFFFFu;
    spec.bitsPerCell = 16;
    ASSERT_EQ(LoadBytes(MakeFmf(spec)), 1);
    EXPECT_EQ(CellAtIndex(2, 0), 9);
    EXPECT_EQ(CellAtIndex(0x7FFFFFFF, 0x7FFFFFFF), 0);
    // 2147483520 / 32 = 67108860, inside both dimensions, so it reads 0 and not -1.
    EXPECT_EQ(CellAt(2147483520.0f, 2147483520.0f), 0);
}

TEST_F(TileMapTest, ReloadingReplacesTheCells) {
    ASSERT_EQ(LoadBytes(MakeFmf(NumberedMap(8))), 1);
    FmfSpec other;
    other.width = 1;
    other.height = 1;
    other.cells = {5};
    // The second load fully replaces the first: the 1 x 1 map makes (1,0) out of range.
    ASSERT_EQ(LoadBytes(MakeFmf(other)), 1);
    EXPECT_EQ(CellAtIndex(0, 0), 5);
    EXPECT_EQ(CellAtIndex(1, 0), -1);
    // A failed load leaves no map behind, not the previous one.
    EXPECT_EQ(LoadMapFile("data/fmf/missing.fmf"), 0);
    EXPECT_EQ(tileMap.cells, nullptr);
    EXPECT_EQ(CellAtIndex(0, 0), -1);
}

TEST_F(TileMapTest, LoadFromMemoryMatchesTheFile) {
    const std::vector<uint8_t> bytes = MakeFmf(NumberedMap(16));
    ASSERT_EQ(LoadMapFromMemory(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(CellAtIndex(2, 1), 13);
    // One byte short fails like a cut file, and it also drops the map that loaded just before.
    EXPECT_EQ(LoadMapFromMemory(bytes.data(), bytes.size() - 1), 0);
    EXPECT_EQ(tileMap.cells, nullptr);
}

// The fuzz target's seeds, through the file reader and the memory reader:
// both give the same result and the same cells.
TEST_F(TileMapTest, SeedFilesReadTheSameFromFileAndMemory) {
    struct Case {
        const char* name;
        int loaded;
        int32_t cell00;
    } cases[] = {
        {"small8.fmf", 1, 0},     {"small16.fmf", 1, 1},   {"twolayers.fmf", 1, 1},
        {"nolayers.fmf", 1, -1},  {"shortdata.fmf", 1, 1}, {"hugedims.fmf", 1, 5},
        {"truncated.fmf", 0, -1},
    };
    for (const Case& k : cases) {
        // The seeds are read from the source tree at a path fixed when the tests are built.
        std::ifstream in(std::string(MORVISK_SOURCE_DIR) + "/fuzz/corpus/" + k.name,
                         std::ios::binary);
        // ASSERT stops the test so that a missing seed never runs its checks on an empty byte
        // list.
        ASSERT_TRUE(in.good()) << k.name;
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_EQ(LoadBytes(bytes), k.loaded) << k.name;
        EXPECT_EQ(CellAtIndex(0, 0), k.cell00) << k.name;
        // The value at (1,1) is not listed per seed, so the file reader's answer becomes the
        // expected value for the memory reader.
        const int32_t fromFile = CellAtIndex(1, 1);
        EXPECT_EQ(LoadMapFromMemory(bytes.data(), bytes.size()), k.loaded) << k.name;
        EXPECT_EQ(CellAtIndex(0, 0), k.cell00) << k.name;
        EXPECT_EQ(CellAtIndex(1, 1), fromFile) << k.name;
    }
}

TEST_F(TileMapTest, LevelMapsComeFromTheDataFolder) {
    WriteMapFile("middle.fmf", MakeFmf(NumberedMap(8)));
    // LoadLevelMap takes only a name and reads it from data/fmf/.
    LoadLevelMap("middle.fmf");
    EXPECT_EQ(CellAtIndex(2, 0), 3);
}

// Two cases: a bad identifier, and a file that was never written. Both throw FatalErrorThrown
// after writing a line to stderr.
TEST_F(TileMapTest, UnreadableLevelMapIsFatal) {
    FmfSpec bad = NumberedMap(8);
    std::memcpy(bad.identifier, "XMF_", 4);
    WriteMapFile("hardest.fmf", MakeFmf(bad));
    // The screen shows the game's own message; stderr says which file and why.
    const struct {
        const char* name;
        const char* said;
    } cases[] = {
        {"hardest.fmf", "morvisk: cannot read the map data/fmf/hardest.fmf: not an FMF map"},
        {"easy.fmf", "morvisk: cannot read the map data/fmf/easy.fmf: it cannot be opened"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(LoadLevelMap(c.name), FatalErrorThrown);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // rfind at position 0 checks only that stderr starts with the expected text, whatever
        // follows it.
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    }
}

// Reset clears the header fields as well as the cells.
TEST_F(TileMapTest, ResetForgetsTheMap) {
    ASSERT_EQ(LoadBytes(MakeFmf(NumberedMap(8))), 1);
    ResetTileMap();
    EXPECT_EQ(tileMap.cells, nullptr);
    EXPECT_EQ(tileMap.width, 0u);
    EXPECT_EQ(tileMap.layerCount, 0);
    EXPECT_EQ(CellAt(0.0f, 0.0f), -1);
}

}  // namespace
