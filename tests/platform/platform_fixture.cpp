#include "platform_fixture.h"

#include <cstdio>
#include <fstream>

#include "platform/internal/core.h"

TestPicture MakeDistinctPicture(int width, int height,
                                const std::vector<std::pair<int, int>>& green) {
    TestPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red carries x, blue carries y, green stays low: never the key.
            picture.pixels[size_t(y) * size_t(width) + size_t(x)] =
                (uint32_t(x * 4 + 3) << 16) | (uint32_t((x + y) % 7) << 8) | uint32_t(y * 3 + 5);
        }
    }
    for (auto [x, y] : green)
        picture.pixels[size_t(y) * size_t(width) + size_t(x)] = 0x00ff00;
    return picture;
}

std::string WriteBmp(const char* name, const TestPicture& picture) {
    std::string path = ::testing::TempDir() + "morvisk_" + name;
    const int rowBytes = (picture.width * 3 + 3) / 4 * 4;
    const uint32_t dataBytes = uint32_t(rowBytes * picture.height);
    std::vector<uint8_t> file(54 + dataBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        file[at] = uint8_t(v);
        file[at + 1] = uint8_t(v >> 8);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(picture.width));
    put32(22, uint32_t(picture.height));  // positive: rows bottom to top
    put16(26, 1);
    put16(28, 24);
    put32(34, dataBytes);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = file.data() + 54 + size_t(picture.height - 1 - y) * size_t(rowBytes);
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = picture.At(x, y);
            row[x * 3 + 0] = uint8_t(p);
            row[x * 3 + 1] = uint8_t(p >> 8);
            row[x * 3 + 2] = uint8_t(p >> 16);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return path;
}

uint32_t Pixel(int x, int y) { return HeadlessBackBuffer()[size_t(y) * kScreenWidth + size_t(x)]; }

void FillScreen(uint32_t colour) { PaintBox(0, 0, kScreenWidth, kScreenHeight, colour, 1); }

std::string GameFontFile() {
    std::string path = std::string(MORVISK_GAME_DIR) + "/data/font/DotGothic16-Regular.ttf";
    std::ifstream probe(path, std::ios::binary);
    return probe ? path : std::string();
}
