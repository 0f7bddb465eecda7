// One full stage-like frame on the software renderer: the back picture,
// 320 keyed tiles, two characters, a blended box and a few lines of text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/internal/core.h"
#include "platform/picture_files.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"

namespace {

// Writes a 24-bit BMP of width x height with a green (key) pixel pattern,
// so that keyed drawing has pixels to skip.
std::string WritePicture(const char* name, int width, int height) {
    const std::string path = ScratchFile(name);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const int fromBottom = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const bool key = (x + fromBottom) % 5 == 0;
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                key ? 0x00ff00u
                    : (uint32_t(uint8_t(x ^ fromBottom)) << 16) |
                          (uint32_t(uint8_t(fromBottom * 3)) << 8) | uint8_t(x * 7);
        }
    }
    WriteBmpFile(path.c_str(), width, height, pixels.data());
    return path;
}

// The font of the game folder, whichever of the usual places it is in.
void FindFont() {
    for (const char* path :
         {"data/font/DotGothic16-Regular.ttf", "../game/data/font/DotGothic16-Regular.ttf",
          "game/data/font/DotGothic16-Regular.ttf"}) {
        if (std::ifstream(path)) {
            TextSetFontFile(path);
            return;
        }
    }
}

struct Scene {
    int back = -1;
    int tiles[8] = {};
    int characters[4] = {};
    int font20 = -1;
};

Scene LoadScene() {
    PlatformResetForTests();
    HeadlessSelect();
    StartPlatform();
    FindFont();
    SetColourKey(0, 255, 0);
    Scene scene;
    scene.back = LoadImageFile(WritePicture("back.bmp", 640, 480).c_str(), 0);
    LoadImageCells(WritePicture("map.bmp", 256, 32).c_str(), 8, 8, 1, 32, 32, scene.tiles, 0);
    LoadImageCells(WritePicture("jem.bmp", 192, 48).c_str(), 4, 4, 1, 48, 48, scene.characters, 0);
    scene.font20 = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1);
    return scene;
}

void BM_StageFrame(benchmark::State& state) {
    Scene scene = LoadScene();
    int frame = 0;
    for (auto _ : state) {
        ClearBackBuffer();
        BlitImage(0, 0, scene.back, 0);
        const int scroll = frame % 32;
        for (int column = 0; column < 20; ++column) {
            for (int row = 0; row < 16; ++row) {
                BlitImage(32 * column, 32 * row - scroll, scene.tiles[(column + row) % 8], 1);
            }
        }
        BlitImageCentred(200, 240, 0.8, 0.0, scene.characters[frame % 4], 1, 0);
        BlitImageCentred(260, 240, 0.8, 0.0, scene.characters[(frame + 1) % 4], 1, 0);
        SetBlending(1, 128);
        PaintBox(50, 100, 590, 350, 0x808080, 1);
        SetBlending(0, 0);
        PrintText(430, 426, "Please press SPACE key!", 0x000000, 0);
        PrintFormatted(512, 462, 0xffffff, "%s", "Now Loading...");
        PrintFormattedWithFont(185, 125, 0xffffff, scene.font20, "総プレイ回数:%d回", frame % 100);
        PresentFrame();
        benchmark::DoNotOptimize(HeadlessBackBuffer()[frame % (kScreenWidth * kScreenHeight)]);
        ++frame;
    }
    PlatformResetForTests();
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
