// What a frame of the real game costs on the CPU: a whole stage frame of the
// hardest level with the game's own pictures (update, drawing, present), and
// scaling a finished frame into windows of several sizes the way the window
// surface path does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/internal/sdl_present.h"
#include "platform/platform.h"
#include "assets/assets.h"
#include "shell/main_loop.h"
#include "stage/stage.h"

namespace {

// The built game folder, wherever the benchmark is started from.
bool EnterGameFolder() {
    namespace fs = std::filesystem;
    for (const char* folder : {".", "../game", "game", "build/game"}) {
        std::error_code error;
        if (fs::exists(fs::path(folder) / "data/fmf/hardest.fmf", error)) {
            fs::current_path(folder, error);
            return !error;
        }
    }
    return false;
}

void BM_GameStageFrame(benchmark::State& state) {
    const auto before = std::filesystem::current_path();
    if (!EnterGameFolder()) {
        state.SkipWithError("no game folder with data/ found");
        return;
    }
    PlatformResetForTests();
    HeadlessSelect();
    StartPlatform();
    ResetGameState();
    SetColourKey(0, 255, 0);
    LoadGameAssets();
    SetupStage(3);
    int frame = 0;
    for (auto _ : state) {
        ClearBackBuffer();
        // Walk and jump now and then, so both characters move and animate.
        StageInput input;
        input.player1.right = frame / 40 % 2 != 0;
        input.player2.left = frame / 30 % 2 != 0;
        input.jump = frame % 25 == 0;
        if (UpdateStage(input).outcome != kOutcomeRunning)
            SetupStage(3);
        DrawStage();
        PresentFrame();
        benchmark::DoNotOptimize(HeadlessBackBuffer()[frame % (kScreenWidth * kScreenHeight)]);
        ++frame;
    }
    PlatformResetForTests();
    std::filesystem::current_path(before);
}
BENCHMARK(BM_GameStageFrame)->Unit(benchmark::kMicrosecond);

// Window sizes: the frame's own, a whole-number scale, the full-screen fit
// of 1920 x 1080 (2.25 times) and a small odd one.
void BM_ScaleFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint32_t> frame(size_t(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint32_t(i * 2654435761u) & 0xffffffu;
    std::vector<uint32_t> window(size_t(width) * size_t(height));
    const FrameFit fit = FitFrame(width, height);
    for (auto _ : state) {
        ScaleFrame(frame.data(), window.data(), width * 4, fit);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(fit.width) + "x" + std::to_string(fit.height));
}
BENCHMARK(BM_ScaleFrame)
    ->Args({640, 480})
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Args({800, 600})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
