// The tile map of the current stage and its FMF file reader.
//
// A map file is outside input, so the reader trusts nothing in it:
//
//   - file missing or unreadable, wrong identifier: failed load;
//   - file shorter than its 20-byte header: failed load (the header is left
//     as it was, nothing is read);
//   - dataSize larger than what follows the header (a truncated file):
//     failed load, found from the file's size before anything is allocated,
//     so a forged dataSize can never make us allocate more than the file
//     holds;
//   - dataSize smaller than the first layer (width x height cells): the
//     load succeeds and the cells the data does not cover read as Empty;
//   - width x height that overflows 32 bits: the load succeeds; cell
//     indexes are computed in 64 bits so they never wrap onto another cell,
//     and every cell beyond the data reads as Empty.
//
// A failed load leaves no cells, and LoadLevelMap turns it into the fatal
// "読み込み失敗". Cell reads never go past the bytes that were read.
#include "stage/tile_map.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "stage/truncate.h"

TileMap tileMap;

namespace {

const char kMapFolder[] = "data/fmf/";
const char kLoadFailedMessage[] = "読み込み失敗";
const uint8_t kFmfIdentifier[4] = {'F', 'M', 'F', '_'};

// Why the last load failed, for the message; "" after a success.
std::string loadError;

// FileRead_read takes an int count; big cell data is read in pieces.
constexpr uint32_t kReadChunk = 1u << 30;

// Where the bytes of a map come from: an open kit file or a memory block.
// Both go through ReadMap, so the checks are the same for either.
struct MapSource {
    int64_t size;  // total bytes, or -1 when unknown
    bool (*read)(uint8_t* buffer, uint32_t count, void* user);
    void* user;
};

uint32_t ReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void FreeCells() {
    delete[] tileMap.cells;
    tileMap.cells = nullptr;
    tileMap.cellBytes = 0;
}

void StoreHeader(const uint8_t header[kFmfHeaderSize]) {
    std::memcpy(tileMap.identifier, header, 4);
    tileMap.dataSize = ReadU32(header + 4);
    tileMap.width = ReadU32(header + 8);
    tileMap.height = ReadU32(header + 12);
    tileMap.chipWidth = header[16];
    tileMap.chipHeight = header[17];
    tileMap.layerCount = header[18];
    tileMap.bitsPerCell = header[19];
}

// Reads header and cells from the source into the TileMap, whose cells
// have already been freed. 1 on success; 0 leaves no cells.
int ReadMap(const MapSource& source) {
    if (source.size < kFmfHeaderSize) {
        loadError = source.size < 0 ? "its size cannot be read"
                                    : "it is " + std::to_string(source.size) +
                                          " bytes long, shorter than the 20-byte header";
        return 0;
    }
    uint8_t header[kFmfHeaderSize];
    if (!source.read(header, kFmfHeaderSize, source.user)) {
        loadError = "its header cannot be read";
        return 0;
    }
    StoreHeader(header);
    if (std::memcmp(tileMap.identifier, kFmfIdentifier, 4) != 0) {
        loadError = "not an FMF map (it does not start with FMF_)";
        return 0;
    }
    const uint32_t dataSize = tileMap.dataSize;
    if (static_cast<int64_t>(dataSize) > source.size - kFmfHeaderSize) {
        loadError = "cut short: the header promises " + std::to_string(dataSize) +
                    " bytes of cells, the file holds " +
                    std::to_string(source.size - kFmfHeaderSize);
        return 0;
    }
    // Zeroed, so that a platform read that stops short without reporting
    // failure still leaves Empty cells rather than stale memory. A dataSize
    // of 0 still gets storage: "a map was read" is "cells are held".
    uint8_t* cells = new (std::nothrow) uint8_t[dataSize == 0 ? 1 : dataSize]();
    if (cells == nullptr) {
        loadError = "not enough memory for " + std::to_string(dataSize) + " bytes of cells";
        return 0;
    }
    tileMap.cells = cells;
    for (uint32_t done = 0; done < dataSize;) {
        const uint32_t count = dataSize - done < kReadChunk ? dataSize - done : kReadChunk;
        if (!source.read(cells + done, count, source.user)) {
            FreeCells();
            loadError = "its cells cannot be read";
            return 0;
        }
        done += count;
    }
    tileMap.cellBytes = dataSize;
    loadError.clear();
    return 1;
}

bool ReadKitFile(uint8_t* buffer, uint32_t count, void* user) {
    const int file = *static_cast<const int*>(user);
    return FileRead_read(buffer, static_cast<int>(count), file) != -1;
}

struct MemoryCursor {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

bool ReadMemory(uint8_t* buffer, uint32_t count, void* user) {
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(user);
    if (count > cursor.size - cursor.position) {
        return false;
    }
    if (count > 0) {
        std::memcpy(buffer, cursor.bytes + cursor.position, count);
    }
    cursor.position += count;
    return true;
}

}  // namespace

int LoadMapFile(const char* path) {
    FreeCells();
    int file = FileRead_open(path, 0);
    int loaded = 0;
    loadError = "it cannot be opened (missing or unreadable)";
    if (file != kNoHandle) {
        const MapSource source = {FileRead_size(file), ReadKitFile, &file};
        loaded = ReadMap(source);
    }
    CloseKitFile(file);
    return loaded;
}

int LoadMapFromMemory(const uint8_t* bytes, size_t size) {
    FreeCells();
    MemoryCursor cursor = {bytes, size, 0};
    const int64_t knownSize =
        size > static_cast<size_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(size);
    const MapSource source = {knownSize, ReadMemory, &cursor};
    return ReadMap(source);
}

void LoadLevelMap(const char* name) {
    const std::string path = std::string(kMapFolder) + name;
    LoadMapFile(path.c_str());
    if (tileMap.cells == nullptr) {
        ReportProblem("cannot read the map %s: %s", path.c_str(), loadError.c_str());
        FatalError(kLoadFailedMessage);
    }
}

int32_t CellAtIndex(int32_t column, int32_t row) {
    if (tileMap.layerCount == 0 || tileMap.cells == nullptr) {
        return -1;
    }
    if (static_cast<uint32_t>(column) >= tileMap.width ||
        static_cast<uint32_t>(row) >= tileMap.height) {
        return -1;
    }
    const uint64_t index = static_cast<uint64_t>(static_cast<uint32_t>(row)) * tileMap.width +
                           static_cast<uint32_t>(column);
    if (tileMap.bitsPerCell == 8) {
        if (index >= tileMap.cellBytes) {
            return kTileEmpty;
        }
        return tileMap.cells[index];
    }
    if (index >= tileMap.cellBytes / 2) {
        return kTileEmpty;
    }
    const uint8_t* cell = tileMap.cells + 2 * index;
    return static_cast<int32_t>(cell[0] | cell[1] << 8);
}

bool CellOfPoint(float x, float y, int32_t& column, int32_t& row) {
    int32_t ix = 0;
    int32_t iy = 0;
    if (!TruncateToInt32(x, ix) || !TruncateToInt32(y, iy)) {
        return false;
    }
    column = ix / kCellSize;
    row = iy / kCellSize;
    return true;
}

int32_t CellAt(float x, float y) {
    int32_t column = 0;
    int32_t row = 0;
    if (!CellOfPoint(x, y, column, row)) {
        return -1;
    }
    return CellAtIndex(column, row);
}

const char* MapLoadError() { return loadError.c_str(); }

void ResetTileMap() {
    FreeCells();
    loadError.clear();
    std::memset(tileMap.identifier, 0, sizeof(tileMap.identifier));
    tileMap.dataSize = 0;
    tileMap.width = 0;
    tileMap.height = 0;
    tileMap.chipWidth = 0;
    tileMap.chipHeight = 0;
    tileMap.layerCount = 0;
    tileMap.bitsPerCell = 0;
}
