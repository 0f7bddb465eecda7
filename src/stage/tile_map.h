// The tile map of the current stage and its FMF file reader.
#pragma once

#include <cstddef>
#include <cstdint>

enum TileKind : int32_t {
    kTileEmpty = 0,
    kTileSolid = 1,
    kTileDeadlyFirst = 2,
    kTileDeadlyLast = 5,
    kTileGoal = 6,
};

constexpr int kCellSize = 32;
constexpr int kFmfHeaderSize = 20;

struct TileMap {
    // The 20-byte header of the last file read, as the file stores it.
    uint8_t identifier[4];
    uint32_t dataSize;
    uint32_t width;
    uint32_t height;
    uint8_t chipWidth;
    uint8_t chipHeight;
    uint8_t layerCount;
    uint8_t bitsPerCell;
    // The cell data as read (owned); null when there is none.
    uint8_t* cells;
    // How many bytes of cells were actually read; cell reads never go past.
    uint32_t cellBytes;
};

extern TileMap tileMap;

void LoadLevelMap(const char* name);  // "easy.fmf", ...; FatalError on failure
int LoadMapFile(const char* path);    // 1 read, 0 not
// What was wrong with the map that the last load refused, in words ("cut
// short: ..."); "" after a successful load.
const char* MapLoadError();
int32_t CellAt(float x, float y);  // cell value at a map pixel, or -1
// Reads a map from a block of memory with exactly the checks of a file
// (tools and the fuzz target); 1 read, 0 not.
int LoadMapFromMemory(const uint8_t* bytes, size_t size);
// The cell (column, row) that holds map pixel (x, y), both truncated toward
// zero and divided by 32; false when x or y has no int32 truncation (NaN,
// infinite, huge), i.e. the point is outside every map.
bool CellOfPoint(float x, float y, int32_t& column, int32_t& row);
// The value of cell (column, row), or -1 outside the map / no layers.
int32_t CellAtIndex(int32_t column, int32_t row);
// Frees the cells and zeroes the header (program start state).
void ResetTileMap();
