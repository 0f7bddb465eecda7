/*
 * Builds test pictures whose every pixel can be told apart, writes them as 24-bit BMP files in the
 * scratch folder, and reads or fills the headless back buffer. The back-buffer helpers assume the
 * PlatformTest fixture has started the headless platform.
 */
#include "platform_fixture.h"

#include <cstdio>
#include <fstream>

#include "platform/internal/core.h"
#include "support/pictures.h"
#include "support/scratch_dir.h"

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
    // Listed points are painted after the pattern, so they are the only pure green pixels in the
    // picture.
    for (auto [x, y] : green)
        picture.pixels[size_t(y) * size_t(width) + size_t(x)] = 0x00ff00;
    return picture;
}

std::string WriteBmp(const char* name, const TestPicture& picture) {
    const std::string path = ScratchFile(name);
    // EXPECT_TRUE records a failed write but does not abort, so the path is still returned and a
    // later load reports the problem.
    EXPECT_TRUE(WriteBmpOf(path, picture.width, picture.height, [&](int x, int y) {
        return picture.At(x, y);
    })) << path;
    return path;
}

// The index is row-major into the back buffer; callers keep x in 0..kScreenWidth-1 and y in
// 0..kScreenHeight-1.
uint32_t Pixel(int x, int y) { return HeadlessBackBuffer()[size_t(y) * kScreenWidth + size_t(x)]; }

// The fill goes through PaintBox, so callers use it while blending is off.
void FillScreen(uint32_t colour) { PaintBox(0, 0, kScreenWidth, kScreenHeight, colour, 1); }

std::string GameFontFile() {
    std::string path = std::string(MORVISK_GAME_DIR) + "/data/font/DotGothic16-Regular.ttf";
    // The file is opened only to see whether it exists. Font tests skip when this gives "".
    std::ifstream probe(path, std::ios::binary);
    return probe ? path : std::string();
}
