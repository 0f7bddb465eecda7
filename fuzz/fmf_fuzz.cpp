// Fuzzes the FMF map reader: any bytes are read as a map file (through the
// same checks as a file on disk), then every cell of the map, and the cells
// just outside it, are asked for by index, by pixel and by stage drawing
// coordinates, including points with no integer value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "stage/tile_map.h"

namespace {

// Beyond this many cells a map is sampled rather than walked cell by cell,
// so one input never takes long.
constexpr uint64_t kMaxWalkedCells = 1u << 16;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckValue(int32_t value) {
    const int32_t highest = tileMap.bitsPerCell == 8 ? 255 : 65535;
    Check(value >= -1 && value <= highest);
}

void ProbeCell(int64_t column, int64_t row) {
    if (column < INT32_MIN || column > INT32_MAX || row < INT32_MIN || row > INT32_MAX) {
        return;
    }
    const int32_t value = CellAtIndex(static_cast<int32_t>(column), static_cast<int32_t>(row));
    CheckValue(value);
    const bool inside = column >= 0 && row >= 0 && column < tileMap.width && row < tileMap.height &&
                        tileMap.layerCount != 0 && tileMap.cells != nullptr;
    Check(inside == (value != -1));
    // The same cell by pixel, from its top-left corner and its middle, where
    // floats still hold every pixel exactly.
    constexpr int64_t kExactCells = 1 << 19;
    if (column > -kExactCells && column < kExactCells && row > -kExactCells && row < kExactCells) {
        const float x = static_cast<float>(column * 32);
        const float y = static_cast<float>(row * 32);
        if (column >= 0 && row >= 0) {
            Check(CellAt(x, y) == value);
            Check(CellAt(x + 16.0f, y + 16.0f) == value);
        } else {
            CheckValue(CellAt(x, y));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int loaded = LoadMapFromMemory(data, size);
    Check(loaded == 0 || loaded == 1);
    Check((loaded == 1) == (tileMap.cells != nullptr));
    if (loaded == 1) {
        Check(tileMap.cellBytes == tileMap.dataSize);
        Check(tileMap.dataSize <= size - kFmfHeaderSize);
    }

    const uint64_t width = tileMap.width;
    const uint64_t height = tileMap.height;
    if (width * height <= kMaxWalkedCells && width < kMaxWalkedCells && height < kMaxWalkedCells) {
        for (int64_t row = -1; row <= static_cast<int64_t>(height); ++row) {
            for (int64_t column = -1; column <= static_cast<int64_t>(width); ++column) {
                ProbeCell(column, row);
            }
        }
    } else {
        // Corners, edges and a spread of cells of a huge map.
        const int64_t w = static_cast<int64_t>(width);
        const int64_t h = static_cast<int64_t>(height);
        for (int64_t row : {int64_t{-1}, int64_t{0}, h / 2, h - 1, h}) {
            for (int64_t column : {int64_t{-1}, int64_t{0}, w / 2, w - 1, w}) {
                ProbeCell(column, row);
            }
        }
        for (uint64_t i = 0; i < 4096; ++i) {
            ProbeCell(static_cast<int64_t>(i * 2654435761u % (width + 1)),
                      static_cast<int64_t>(i * 40503u % (height + 1)));
        }
    }

    const float odd[] = {
        std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        3.0e38f,
        -3.0e38f,
        2147483648.0f,
        -2147483904.0f,
        -2147483648.0f,
        2147483520.0f,
        -31.999f,
        -32.0f,
        0.0f,
        static_cast<float>(width) * 32.0f,
        static_cast<float>(width) * 32.0f - 0.5f,
        static_cast<float>(height) * 32.0f,
    };
    for (float x : odd) {
        for (float y : odd) {
            CheckValue(CellAt(x, y));
        }
    }
    Check(CellAt(std::numeric_limits<float>::quiet_NaN(), 0.0f) == -1);
    Check(CellAt(0.0f, std::numeric_limits<float>::infinity()) == -1);
    return 0;
}
