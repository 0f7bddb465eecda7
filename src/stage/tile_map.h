// The tile map of the current stage and its FMF file reader.
#pragma once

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

void LoadLevelMap(const char* name);   // "easy.fmf", ...; FatalError on failure
int LoadMapFile(const char* path);     // 1 read, 0 not
int32_t CellAt(float x, float y);      // cell value at a map pixel, or -1
// The value of cell (column, row), or -1 outside the map / no layers.
int32_t CellAtIndex(int32_t column, int32_t row);
// Frees the cells and zeroes the header (program start state).
void ResetTileMap();
