// The stage's own cost per frame: the cell query that the characters ask
// many times a frame, and a whole stage frame (input, both characters,
// scroll, drawing calls) on the headless platform without pictures, so
// that only the stage's logic is measured, not the renderer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "assets/assets.h"
#include "stage/character.h"
#include "stage/stage.h"
#include "stage/tile_map.h"

namespace {

// A 20 x 200 map with a floor every fourth row and a few gaps, 8-bit cells.
void LoadBenchMap() {
    const uint32_t width = 20;
    const uint32_t height = 200;
    std::vector<uint8_t> bytes = {'F', 'M', 'F', '_'};
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    u32(width * height);
    u32(width);
    u32(height);
    bytes.insert(bytes.end(), {32, 32, 1, 8});
    for (uint32_t r = 0; r < height; ++r) {
        for (uint32_t c = 0; c < width; ++c) {
            bytes.push_back(r % 4 == 3 && c % 7 != 3 ? 1 : (r * 7 + c) % 23 == 0 ? 2 : 0);
        }
    }
    LoadMapFromMemory(bytes.data(), bytes.size());
}

void BM_CellAt(benchmark::State& state) {
    LoadBenchMap();
    uint32_t seed = 12345;
    std::vector<float> points(2048);
    for (float& p : points) {
        seed = seed * 1664525u + 1013904223u;
        p = float(seed >> 8 & 0x3FFF) * 0.5f - 200.0f;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CellAt(points[i], points[i + 1]));
        i = (i + 2) & (points.size() - 1);
    }
    ResetTileMap();
}
BENCHMARK(BM_CellAt);

void BM_StageFrameLogic(benchmark::State& state) {
    PlatformResetForTests();
    HeadlessSelect();
    StartPlatform();
    ResetGameAssets();
    stage = StageState{};
    LoadBenchMap();
    // Both characters as stage setup leaves them.
    for (Character* c : {&stage.player1, &stage.player2}) {
        *c = Character{};
        c->playerNo = c == &stage.player1 ? 1 : 2;
        c->x = c == &stage.player1 ? 48.0f : 592.0f;
        c->y = 20.0f;
        c->hitWidth = c->hitHeight = 2;
        c->jumpsLeft = 1;
    }
    int frame = 0;
    for (auto _ : state) {
        // Walk back and forth and jump now and then; restart when the
        // stage ends so every frame is a running one.
        StageInput input;
        input.player1.right = frame / 40 % 2 == 1;
        input.player1.left = !input.player1.right;
        input.player2.left = frame / 30 % 2 == 1;
        input.jump = frame % 25 == 0;
        if (stage.stageStopped) {
            stage.stageStopped = 0;
            stage.scroll = 0.0f;
            stage.player1.crushed = stage.player2.crushed = 0;
            stage.player1.y = stage.player2.y = 20.0f;
            stage.player1.pose = stage.player2.pose = kPoseIdle;
        }
        benchmark::DoNotOptimize(UpdateStage(input));
        ++frame;
    }
    ResetTileMap();
    StopPlatform();
    PlatformResetForTests();
}
BENCHMARK(BM_StageFrameLogic);

}  // namespace
